#include "app/job_page.h"

#include <wx/fileconf.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include "app/page_helpers.h"
#include "app/worker/job_channel.h"
#include "image/file_io.h"

job_page::job_page(const reader_ops* reader_table, running_job& job_status, wxFileConfig* config,
                   wxTextCtrl* log_view, const wxString& prefix, const wxString& success_default)
    : reader_table(reader_table),
      job_status(job_status),
      log_view(log_view),
      success_sound(config->Read(prefix + ".sound.success", success_default)),
      fail_sound(config->Read(prefix + ".sound.fail", "doggrowl.wav")) {}

void job_page::start_button_press(page_job job, const std::function<bool()>& start) {
  if (job_status.runs(job)) {
    worker_stop();
    job_finished(job);
  } else if (job_status.try_start(job)) {
    if (start()) {
      look_show(job, true);
    } else {
      job_status.finished();
    }
  }
  // Another page's job: nothing.
}

closing_targets job_page::closing_for(page_job job) {
  return {success_sound, fail_sound, log_view, [this, job] { job_finished(job); }};
}

void job_page::job_finished(page_job job) {
  job_status.finished();
  look_show(job, false);
}

void job_page::worker_stop() {
  if (worker) worker->cancel.store(true);
}

bool job_page::image_path_take(const wxFilePickerCtrl* picker, std::string& path) const {
  const wxString image = picker->GetTextCtrlValue();
  if (image.empty()) {
    log_view->AppendText("Enter filename to ROM image\n");
    return false;
  }
  path = image.utf8_string();
  return true;
}

bool job_page::output_allowed(const std::string& path) const {
  const step_result problem = job_output_problem(path);
  if (!problem) return true;
  log_view->AppendText(log_text(std::string(problem->what()) + "\n"));
  return false;
}

bool job_page::job_launch(job_thread* thread, std::shared_ptr<job_channel> channel) {
  if (!job_thread_start(thread, log_view)) return false;
  worker = std::move(channel);
  return true;
}

void controls_enable(std::initializer_list<wxWindow*> controls, bool enable) {
  for (wxWindow* control : controls) control->Enable(enable);
}
