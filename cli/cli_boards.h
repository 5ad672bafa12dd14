// korvu-cli boards: what the shipped board scripts dump.
#pragma once

#include "cli/cli_common.h"

cli_command cli_add_boards(CLI::App& app);
