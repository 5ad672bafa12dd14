// korvu-cli sim new-cart: a blank virtual flash cartridge for --reader sim:FILE.cart.
#pragma once

#include "cli/cli_common.h"

cli_command cli_add_sim(CLI::App& app);
