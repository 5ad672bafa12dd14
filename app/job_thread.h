// A detached worker thread that runs one job. Its steps on the GUI thread
// (sounds, the caught message, the page's Enable(true)) are queued after the
// job's last message and dropped when the job was cancelled.
#pragma once

#include <wx/thread.h>

#include <functional>
#include <memory>

#include "app/job_channel.h"

class wxTextCtrl;

class job_thread : public wxThread {
 public:
  ~job_thread() override;

 protected:
  explicit job_thread(std::shared_ptr<job_channel> channel);
  job_channel& channel() const { return *channel_; }

  // Worker thread, once the reader is free: runs the job and returns its
  // closing steps, which must not refer to this thread object.
  virtual std::function<void()> job() = 0;

 private:
  ExitCode Entry() final;

  std::shared_ptr<job_channel> channel_;
};

// Creates and runs the worker; on failure writes "thread creating error" or
// "thread running error", deletes it and returns false.
bool job_thread_start(job_thread* worker, wxTextCtrl* log_view);
