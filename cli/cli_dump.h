#pragma once

#include "cli/cli_common.h"

cli_command cli_add_dump(CLI::App& app);
