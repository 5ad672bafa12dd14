// korvu-cli program: a flash cartridge programmed from an iNES image, as the
// program page does it; korvu-cli devices: the flash devices the page lists.
#pragma once

#include "cli/cli_common.h"

cli_command cli_add_program(CLI::App& app);
cli_command cli_add_devices(CLI::App& app);
