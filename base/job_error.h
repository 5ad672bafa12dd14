// The one error of korvu: a reader that failed or a job that cannot go on,
// with the message the user sees. Drivers throw it; a job keeps it while its
// script VM runs (no C++ exception may cross the VM) and throws it on once the
// VM and the reader are closed; the job's caller prints it.
#pragma once

#include <optional>
#include <stdexcept>

class job_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a step that can fail without a throw returns: nothing when it
// succeeded, else the error with its message.
using step_result = std::optional<job_error>;
