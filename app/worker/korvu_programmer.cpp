#include "app/worker/korvu_programmer.h"

#include <wx/textctrl.h>
#include <wx/window.h>

#include "flash/flash_job.h"

korvu_programmer::korvu_programmer(wxWindow* page, wxTextCtrl* log_view, const wxString& success_sound,
                                   const wxString& fail_sound, const program_request& request,
                                   std::shared_ptr<job_channel> channel)
    : job_thread(page, log_view, success_sound, fail_sound, std::move(channel)), request(request) {
  this->request.control.cancel = &this->channel().cancel;
}

std::function<void()> korvu_programmer::job() {
  const job_outcome outcome = job_outcome_of([this] { return flash_program_job(request); }, request.real_run);
  return closing(outcome);
}
