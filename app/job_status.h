// Which job the window runs, if any. The frame holds one for every page, so
// that one job runs at a time whichever page starts it. GUI thread only.
#pragma once

#include <optional>

enum class page_job { dump, program, workram_read, workram_write };

class running_job {
 public:
  // Marks job as running; false, changing nothing, while any job runs.
  bool try_start(page_job job) {
    if (job_) return false;
    job_ = job;
    return true;
  }
  // The job ended or was cancelled.
  void finished() { job_.reset(); }

  bool idle() const { return !job_; }
  bool runs(page_job job) const { return job_ == job; }

 private:
  std::optional<page_job> job_;
};
