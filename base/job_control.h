// What lets a job be stopped from outside and carries a reader failure across
// the script VM, which no C++ exception may cross.
#pragma once

#include <atomic>
#include <string>

struct job_control {
  const std::atomic<bool>* cancel = nullptr;  // set by the page to abandon the job
  std::string pending_error;                  // text of a raised reader error
  bool refused = false;                       // a native ended the job with a message of its own
  bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
  bool failing() const { return !pending_error.empty() || refused || cancelled(); }
};
