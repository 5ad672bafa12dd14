// A detached worker thread that runs one job. Its steps on the GUI thread
// (sounds, the caught message, the page going idle) are queued after the
// job's last message and dropped when the job was cancelled. The road from a
// job to a control is drawn in README.md beside this file.
#pragma once

#include <wx/string.h>
#include <wx/thread.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/event_sound.h"
#include "app/worker/job_channel.h"
#include "engine/records.h"

class wxTextCtrl;

// The sound after a job: success only when the real run saved its output; a
// failed real run sounds like a raised reader error.
enum class closing_sound { none, success, fail };
closing_sound job_closing_sound(bool real_run_made, run_outcome real_run, bool raised);

// How a job ended, as its closing steps need it.
struct job_outcome {
  closing_sound sound = closing_sound::none;
  std::optional<std::string> raised;  // the text of a raised reader error, copied out of the job's records
};

// Runs a job (true: its real run was made); real_run is read once it has returned.
// A job_error, or any other exception, becomes `raised`.
job_outcome job_outcome_of(const std::function<bool()>& run, const run_outcome& real_run);

// Where a worker's closing steps go, all on the GUI thread: the sound files to
// play, the log view for a raised error, and the page's last step.
struct closing_targets {
  wxString success_sound;
  wxString fail_sound;
  wxTextCtrl* log_view;
  std::function<void()> finished;  // the page goes idle
};

class job_thread : public wxThread {
 public:
  ~job_thread() override;

 protected:
  job_thread(const closing_targets& targets, std::shared_ptr<job_channel> channel);
  job_channel& channel() const { return *channel_; }

  // Worker thread, once the reader is free: runs the job and returns its
  // closing steps, which must not refer to this thread object.
  virtual std::function<void()> job() = 0;

  // The closing steps: the sound, the raised text, report (may be empty), then finished.
  std::function<void()> closing(const job_outcome& outcome, std::function<void()> report = {}) const;

  wxTextCtrl* log_view;
  event_sound success_sound;
  event_sound fail_sound;
  std::function<void()> finished;

 private:
  ExitCode Entry() final;

  std::shared_ptr<job_channel> channel_;
};

// Creates and runs the worker; on failure writes "thread creating error" or
// "thread running error", deletes it and returns false.
bool job_thread_start(job_thread* worker, wxTextCtrl* log_view);
