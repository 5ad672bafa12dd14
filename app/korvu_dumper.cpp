#include "app/korvu_dumper.h"

#include <wx/textctrl.h>
#include <wx/window.h>

#include <exception>
#include <optional>
#include <string>

#include "app/page_helpers.h"
#include "engine/dump_job.h"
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
    default:
      return false;
  }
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
  // Success only when the image was really written; a failed real run is a failure.
  const bool succeeded = made && request.real_run == run_outcome::succeeded;
  const bool failed = raised || (made && request.real_run == run_outcome::failed);

  return [page = page, log_view = log_view, sound = succeeded ? success_sound : fail_sound,
          play = succeeded || failed, raised, database = database, crc = request.crc] {
    if (play) sound.play();
    if (raised) log_view->AppendText(log_text(*raised));
    if (database) cart_database_lookup(*database, crc, plain_log(log_view));
    page->Enable(true);
  };
}
