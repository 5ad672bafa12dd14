#include "app/job_thread.h"

#include <wx/textctrl.h>

#include "app/worker_slot.h"

job_thread::job_thread(std::shared_ptr<job_channel> channel)
    : wxThread(wxTHREAD_DETACHED), channel_(std::move(channel)) {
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
