// A detached worker thread that runs one job. Its steps on the GUI thread
// (sounds, the caught message, the page's Enable(true)) are queued after the
// job's last message and dropped when the job was cancelled.
#pragma once

#include <wx/thread.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/event_sound.h"
#include "app/job_channel.h"
#include "engine/records.h"

class wxTextCtrl;
class wxWindow;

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

class job_thread : public wxThread {
 public:
  ~job_thread() override;

 protected:
  // page: gets Enable(true) at the end; the sounds are file names, played on the GUI thread.
  job_thread(wxWindow* page, wxTextCtrl* log_view, const wxString& success_sound, const wxString& fail_sound,
             std::shared_ptr<job_channel> channel);
  job_channel& channel() const { return *channel_; }

  // Worker thread, once the reader is free: runs the job and returns its
  // closing steps, which must not refer to this thread object.
  virtual std::function<void()> job() = 0;

  // The closing steps: the sound, the raised text, report (may be empty), then the page's Enable(true).
  std::function<void()> closing(const job_outcome& outcome, std::function<void()> report = {}) const;

  wxWindow* page;
  wxTextCtrl* log_view;
  event_sound success_sound;
  event_sound fail_sound;

 private:
  ExitCode Entry() final;

  std::shared_ptr<job_channel> channel_;
};

// Creates and runs the worker; on failure writes "thread creating error" or
// "thread running error", deletes it and returns false.
bool job_thread_start(job_thread* worker, wxTextCtrl* log_view);
