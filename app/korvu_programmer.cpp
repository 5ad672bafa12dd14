#include "app/korvu_programmer.h"

#include <wx/textctrl.h>
#include <wx/window.h>

#include <exception>
#include <optional>
#include <string>

#include "app/korvu_dumper.h"
#include "app/page_helpers.h"
#include "flash/flash_job.h"

korvu_programmer::korvu_programmer(wxWindow* page, wxTextCtrl* log_view, const wxString& success_sound,
                                   const wxString& fail_sound, const program_request& request,
                                   std::shared_ptr<job_channel> channel)
    : job_thread(std::move(channel)),
      page(page),
      log_view(log_view),
      success_sound(success_sound),
      fail_sound(fail_sound),
      request(request) {
  this->request.control.cancel = &this->channel().cancel;
}

std::function<void()> korvu_programmer::job() {
  bool made = false;
  std::optional<std::string> raised;  // copied: the text lives in the job's records
  try {
    made = flash_program_job(request);
  } catch (const char* text) {
    raised = text ? text : "";
  } catch (const std::exception& e) {
    raised = std::string("error: ") + e.what() + "\n";
  }
  const closing_sound sound = dumper_closing_sound(made, request.real_run, raised.has_value());

  return [page = page, log_view = log_view, sound = sound == closing_sound::success ? success_sound : fail_sound,
          play = sound != closing_sound::none, raised] {
    if (play) sound.play();
    if (raised) log_view->AppendText(log_text(*raised));
    page->Enable(true);
  };
}
