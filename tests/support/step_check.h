// A step's result as a test checks it: a failure shows its reason.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/job_error.h"

inline testing::AssertionResult succeeded(const step_result& result) {
  if (!result) return testing::AssertionSuccess();
  return testing::AssertionFailure() << result->what();
}

// The message of a failure, to compare with the words the user sees; empty after a success.
inline std::string failure_text(const step_result& result) { return result ? result->what() : ""; }
