#include "app/korvu_dumper.h"

#include <wx/textctrl.h>
#include <wx/window.h>

#include <exception>
#include <optional>
#include <string>

#include "app/page_helpers.h"
#include "engine/dump_job.h"
#include "engine/workram_job.h"
#include "image/cart_database.h"

korvu_dumper::korvu_dumper(wxWindow* page, wxTextCtrl* log_view, const wxString& success_sound,
                           const wxString& fail_sound, const cart_database* database, const dump_request& request,
                           std::shared_ptr<job_channel> channel)
    : job_thread(std::move(channel)),
      page(page),
      log_view(log_view),
      success_sound(success_sound),
      fail_sound(fail_sound),
      database(database),
      request(request) {
  this->request.control.cancel = &this->channel().cancel;
}

bool dumper_job_run(dump_request& request) {
  switch (request.mode) {
    case 0:
      return dump_run(request);
    case 1:
    case 2:
      return workram_run(request);
    default:
      return false;
  }
}

closing_sound dumper_closing_sound(bool real_run_made, run_outcome real_run, bool raised) {
  if (raised || (real_run_made && real_run == run_outcome::failed)) return closing_sound::fail;
  if (real_run_made && real_run == run_outcome::succeeded) return closing_sound::success;
  return closing_sound::none;
}

std::function<void()> korvu_dumper::job() {
  bool made = false;
  std::optional<std::string> raised;  // copied: the text lives in the job's records
  try {
    made = dumper_job_run(request);
  } catch (const char* text) {
    raised = text ? text : "";
  } catch (const std::exception& e) {
    raised = std::string("error: ") + e.what() + "\n";
  }
  const closing_sound sound = dumper_closing_sound(made, request.real_run, raised.has_value());

  return [page = page, log_view = log_view, sound = sound == closing_sound::success ? success_sound : fail_sound,
          play = sound != closing_sound::none, raised, database = database, crc = request.crc] {
    if (play) sound.play();
    if (raised) log_view->AppendText(log_text(*raised));
    if (database) cart_database_lookup(*database, crc, plain_log(log_view));
    page->Enable(true);
  };
}
