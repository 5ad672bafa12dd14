// The reader of one job, closed however the job ends. A reader error raised
// while it was open goes on to the caller only after it is closed.
#pragma once

#include "reader/reader_ops.h"

template <typename Request>
class reader_session {
 public:
  explicit reader_session(Request& request) : request_(request) {}
  ~reader_session() { close(); }
  reader_session(const reader_session&) = delete;
  reader_session& operator=(const reader_session&) = delete;

  bool open() {
    request_.reader = request_.ops->open(&request_.log);
    return request_.reader != nullptr;
  }
  void close() {
    if (!request_.reader) return;
    reader_handle* reader = request_.reader;
    request_.reader = nullptr;
    request_.ops->close(reader);
  }
  // Runs a step that talks to the reader outside a script VM.
  template <typename Step>
  void guarded(Step step) {
    try {
      step();
    } catch (const job_error& error) {
      request_.control.pending_error = error;
    }
  }
  void raise_pending() {
    if (!request_.control.pending_error) return;
    close();
    throw *request_.control.pending_error;
  }

 private:
  Request& request_;
};
