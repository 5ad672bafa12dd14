// How live the window stays: the longest stall of the GUI event loop during a
// dummy dump whose board script writes 10 000 log lines, and the time to build
// the dump page with a 3 000-entry cartridge database.
#include <unistd.h>
#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/job_status.h"
#include "app/korvu_app.h"
#include "app/korvu_frame.h"
#include "app/korvu_panel_dump.h"
#include "app/worker/worker_slot.h"
#include "reader/reader_ops.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

class bench_app : public wxApp {
 public:
  bool OnInit() override { return true; }
};

double ms_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

void database_write(const fs::path& path, int entries) {
  std::mt19937 random(1);
  std::ofstream out(path);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database version=\"1.0\">\n";
  for (int i = 0; i < entries; i++) {
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(random()));
    // Games hold cartridges; the attributes are the ones the lookup reads.
    out << "  <game name=\"Game number " << i << "\" altname=\"Alternative title " << i
        << "\" region=\"Japan\" catalog=\"KV-" << i << "\">\n"
        << "    <cartridge crc=\"" << crc << "\" revision=\"A\"/>\n"
        << "  </game>\n";
  }
  out << "</database>\n";
}

// Ticks every few milliseconds on the event loop; a late tick is a stall.
class stall_probe : public wxTimer {
 public:
  static constexpr int interval_ms = 2;
  double worst_ms = 0;
  int ticks = 0;
  int late = 0;  // gaps above 10 ms
  std::function<bool()> done;

  void Notify() override {
    const auto now = clock_type::now();
    if (ticked_) {
      const double gap = std::chrono::duration<double, std::milli>(now - last_).count();
      ticks++;
      if (gap > 10) late++;
      worst_ms = std::max(worst_ms, gap);
    }
    ticked_ = true;
    last_ = now;
    if (done()) {
      Stop();
      wxTheApp->ExitMainLoop();
    }
  }

 private:
  bool ticked_ = false;
  clock_type::time_point last_;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(bench_app);

int main(int argc, char** argv) {
  gui_process_setup(argc);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 2;

  const fs::path dir = fs::temp_directory_path() / ("korvu-bench-gui-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  fs::copy_file(KORVU_DATA_DIR "/dumpcore.nut", dir / "dumpcore.nut");
  fs::copy_file(KORVU_BENCH_DIR "/flood.ad", dir / "flood.ad");
  database_write(dir / "carts.xml", 3000);
  std::ofstream(dir / "korvu.cfg") << "dump.database=carts.xml\n";

  // The dump page with its database, built the way the main window builds it.
  double database_ms = 0;
  {
    wxFrame holder(nullptr, wxID_ANY, "holder");
    wxTextCtrl log_view(&holder, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    running_job status;
    auto config = config_open((dir / "korvu.cfg").string());
    const auto start = clock_type::now();
    korvu_panel_dump page(&holder, &reader_dummy, status, config.get(), &log_view);
    database_ms = ms_since(start);
    std::printf("database entries indexed: %zu\n", page.database->index.size());
  }

  auto* frame = new korvu_frame(nullptr, &reader_dummy);
  frame->Show(true);
  auto* page = static_cast<korvu_panel_dump*>(frame->notebook->GetPage(0));
  // The window's first drawing is not part of the dump.
  for (const auto shown = clock_type::now(); ms_since(shown) < 500;) {
    wxTheApp->Yield(true);
    wxTheApp->ProcessIdle();
  }
  page->image_picker->SetPath((dir / "out.nes").string());

  stall_probe probe;
  bool started = false;
  clock_type::time_point dump_start;
  probe.done = [&] {
    if (!started) {  // start from inside the running loop
      started = true;
      dump_start = clock_type::now();
      wxCommandEvent press(wxEVT_BUTTON, page->dump_button->GetId());
      press.SetEventObject(page->dump_button);
      page->dump_button->ProcessWindowEvent(press);
      return false;
    }
    return frame->job_status.idle();
  };
  probe.Start(stall_probe::interval_ms);
  wxTheApp->OnRun();
  const double dump_ms = ms_since(dump_start);

  const wxString text = frame->text->GetValue();
  const size_t lines = std::count(text.begin(), text.end(), '\n');
  const bool saved = fs::exists(dir / "out.nes");
  frame->Destroy();
  wxTheApp->ProcessIdle();
  worker_slot::instance().wait_until_empty(std::chrono::seconds(10));
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);

  std::printf("dump: %.0f ms, %zu log lines, image %s\n", dump_ms, lines, saved ? "saved" : "MISSING");
  std::printf("timer interval: %d ms, %d ticks, %d gaps above 10 ms (a stall is the longest gap)\n",
              stall_probe::interval_ms, probe.ticks, probe.late);
  std::printf("gui-max-stall-ms: %.1f\n", probe.worst_ms);
  std::printf("database-load-ms: %.1f\n", database_ms);
  wxEntryCleanup();
  return saved ? 0 : 1;
}
