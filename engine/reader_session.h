// The reader of one job, closed however the job ends. A reader error raised
// while it was open goes on to the caller only after it is closed.
#pragma once

#include "engine/records.h"
#include "reader/reader_ops.h"

class reader_session {
 public:
  explicit reader_session(job_context& job) : job_(job) {}
  ~reader_session() { close(); }
  reader_session(const reader_session&) = delete;
  reader_session& operator=(const reader_session&) = delete;

  bool open() {
    job_.reader = job_.ops->open(&job_.log);
    return job_.reader != nullptr;
  }
  void close() {
    if (!job_.reader) return;
    reader_handle* reader = job_.reader;
    job_.reader = nullptr;
    job_.ops->close(reader);
  }
  // Runs a step that talks to the reader outside a script VM.
  template <typename Step>
  void guarded(Step step) {
    try {
      step();
    } catch (const job_error& error) {
      job_.control.pending_error = error;
    }
  }
  void raise_pending() {
    if (!job_.control.pending_error) return;
    close();
    throw *job_.control.pending_error;
  }

 private:
  job_context& job_;
};
