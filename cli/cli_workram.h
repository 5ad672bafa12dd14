// korvu-cli ram-read and ram-write: the jobs of the work-RAM page, run headless.
#pragma once

#include "cli/cli_common.h"

cli_command cli_add_ram_read(CLI::App& app);
cli_command cli_add_ram_write(CLI::App& app);
