// Which job runs; one value shared by every page so that one job runs at a time.
#pragma once

#include <cstdint>

enum job_status_value : int32_t {
  job_idle = 0,
  job_dump = 1,
  job_program = 2,
  job_workram_read = 3,
  job_workram_write = 4,
};
