#include "app/korvu_panel_workram.h"

#include <wx/textctrl.h>

#include "app/job_channel.h"
#include "app/job_status.h"
#include "app/korvu_dumper.h"
#include "app/page_helpers.h"
#include "app/page_layout.h"
#include "engine/records.h"
#include "reader/reader_ops.h"

korvu_panel_workram::korvu_panel_workram(wxWindow* parent, const reader_ops* reader_table, int32_t* job_status,
                                         wxFileConfig* config, wxTextCtrl* log_view)
    : panel_workram(parent),
      job_page(this, reader_table, job_status, config, log_view, "workram", "tinkalink2.wav") {
  script_list_fill(read_script_choice, {"*.ae", "*.ag"}, log_view);
  script_list_fill(write_script_choice, {"*.ae", "*.ag"}, log_view);
  increase_choice_fill(read_increase_choice);
  increase_choice_fill(write_increase_choice);
  // Sized once they hold their entries.
  min_width(read_increase_choice, 40);
  min_width(write_increase_choice, 40);
  GetSizer()->Fit(this);
}

void korvu_panel_workram::on_read(wxCommandEvent&) {
  on_half(job_kind::ram_read, read_gauge, read_increase_choice, read_script_choice, read_image_picker, job_workram_read);
}

void korvu_panel_workram::on_write(wxCommandEvent&) {
  on_half(job_kind::ram_write, write_gauge, write_increase_choice, write_script_choice, write_image_picker, job_workram_write);
}

void korvu_panel_workram::on_half(job_kind kind, wxGauge* gauge, wxChoice* increase_choice, wxChoice* script_choice,
                                  wxFilePickerCtrl* image_picker, int32_t status) {
  // The other half's job counts as another page's.
  start_button_press(status, [&] {
    auto channel = std::make_shared<job_channel>();
    dump_request request;
    request.kind = kind;
    request.cpu.progress = channel->progress(gauge, nullptr);
    request.cpu.increase = increase_value(increase_choice->GetSelection());
    start_workram(request, channel, script_choice, image_picker, status);
  });
}

void korvu_panel_workram::start_workram(dump_request& request, const std::shared_ptr<job_channel>& channel,
                                        wxChoice* script_choice, wxFilePickerCtrl* image_picker, int32_t status) {
  request.log = channel->log(log_view);
  request.script_path = script_choice->GetStringSelection().utf8_string();
  if (!image_path_take(image_picker, request.image_path)) return;
  if (request.kind == job_kind::ram_read && !output_allowed(request.image_path)) return;
  job_use_reader(request, reader_table);

  auto* dumper = new korvu_dumper(this, log_view, success_sound, fail_sound, nullptr, request, channel);
  if (job_launch(dumper, channel, status)) Enable(false);  // the status names the half that runs
}

bool korvu_panel_workram::Enable(bool enable) {
  controls_enable({read_script_choice, read_image_picker, write_script_choice, write_image_picker}, enable);
  // The running half's button is its cancel button; the other half's waits.
  wxButton* running = *job_status == job_workram_read ? read_button
                      : *job_status == job_workram_write ? write_button
                                                          : nullptr;
  if (running) {
    wxButton* other = running == read_button ? write_button : read_button;
    other->Enable(enable);
    running->SetLabel(enable ? (running == read_button ? "&read" : "&write") : "&cancel");
    if (enable) running->SetFocus();
  }
  if (enable) *job_status = job_idle;
  return true;
}
