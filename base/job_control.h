// What lets a job be stopped from outside and carries a reader failure across
// the script VM, which no C++ exception may cross.
#pragma once

#include <atomic>
#include <optional>

#include "base/job_error.h"

struct job_control {
  const std::atomic<bool>* cancel = nullptr;  // set by the page to abandon the job
  std::optional<job_error> pending_error;     // a reader error raised inside the VM
  bool refused = false;                       // a native ended the job with a message of its own
  bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
  bool failing() const { return pending_error || refused || cancelled(); }
  // The text a native raises once the job is failing.
  const char* failing_text() const { return pending_error ? pending_error->what() : "job cancelled"; }
};
