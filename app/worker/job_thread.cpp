#include "app/worker/job_thread.h"

#include <wx/textctrl.h>

#include <exception>

#include "app/page_helpers.h"
#include "app/worker/worker_slot.h"

job_thread::job_thread(const closing_targets& targets, std::shared_ptr<job_channel> channel)
    : wxThread(wxTHREAD_DETACHED),
      log_view(targets.log_view),
      success_sound(targets.success_sound),
      fail_sound(targets.fail_sound),
      finished(targets.finished),
      channel_(std::move(channel)) {
  worker_slot::instance().join(channel_);
}

job_thread::~job_thread() { worker_slot::instance().leave(channel_.get()); }

wxThread::ExitCode job_thread::Entry() {
  worker_slot& slot = worker_slot::instance();
  if (!slot.reader_claim(*channel_)) return nullptr;
  std::function<void()> closing = job();
  slot.reader_release();
  channel_->post(std::move(closing));
  return nullptr;
}

bool job_thread_start(job_thread* worker, wxTextCtrl* log_view) {
  const char* failure = nullptr;
  if (worker->Create() != wxTHREAD_NO_ERROR) {
    failure = "thread creating error";
  } else if (worker->Run() != wxTHREAD_NO_ERROR) {
    failure = "thread running error";
  }
  if (!failure) return true;
  delete worker;  // a detached thread that never ran does not delete itself
  log_view->AppendText(failure);
  return false;
}

closing_sound job_closing_sound(bool real_run_made, run_outcome real_run, bool raised) {
  if (raised || (real_run_made && real_run == run_outcome::failed)) return closing_sound::fail;
  if (real_run_made && real_run == run_outcome::succeeded) return closing_sound::success;
  return closing_sound::none;
}

job_outcome job_outcome_of(const std::function<bool()>& run, const run_outcome& real_run) {
  job_outcome outcome;
  bool made = false;
  try {
    made = run();
  } catch (const job_error& error) {
    // The USB library's texts have no line end: the next message would run on.
    outcome.raised = error.what();
    if (outcome.raised->empty() || outcome.raised->back() != '\n') *outcome.raised += '\n';
  } catch (const std::exception& e) {
    outcome.raised = std::string("error: ") + e.what() + "\n";
  }
  outcome.sound = job_closing_sound(made, real_run, outcome.raised.has_value());
  return outcome;
}

std::function<void()> job_thread::closing(const job_outcome& outcome, std::function<void()> report) const {
  return [outcome, log_view = log_view, finished = finished,
          sound = outcome.sound == closing_sound::success ? success_sound : fail_sound, report = std::move(report)] {
    if (outcome.sound != closing_sound::none) sound.play();
    if (outcome.raised) log_view->AppendText(log_text(*outcome.raised));
    if (report) report();
    finished();
  };
}
