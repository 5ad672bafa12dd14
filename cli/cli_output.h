// The command line's log (standard output, as the window's log shows it) and
// progress bar (standard error, when it is a terminal).
#pragma once

#include <chrono>
#include <cstdint>

#include "engine/records.h"

extern const log_sink cli_log;

// One gauge per memory; shows bytes, KB/s and the time left.
struct cli_gauge {
  const char* name = "";
  int32_t total = 0;
  int32_t value = 0;
  std::chrono::steady_clock::time_point started;
};

progress_sink cli_progress(cli_gauge& gauge);
