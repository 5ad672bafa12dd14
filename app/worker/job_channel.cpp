#include "app/worker/job_channel.h"

#include <wx/gauge.h>
#include <wx/stattext.h>

#include <algorithm>

#include "app/page_helpers.h"
#include "app/worker/gui_queue.h"
#include "app/worker/gui_sinks.h"

log_sink job_channel::log(wxTextCtrl* view) {
  logs_.push_back({this, view});
  return {&logs_.back(), gui_log_print, gui_log_vprint};
}

progress_sink job_channel::progress(wxGauge* gauge, wxStaticText* label) {
  gauge_link& g = gauges_.emplace_back(this, gauge, gauge->GetRange());
  label_link* l = label ? &labels_.emplace_back(this, label) : nullptr;
  return {&g, l, gauge_set_range, gauge_set_value, gauge_add_value, label_print};
}

void job_channel::post(std::function<void()> action) {
  gui_queue::instance().post({shared_from_this(), nullptr, {}, std::move(action)});
}

void job_channel::post_text(wxTextCtrl* view, std::string text) {
  gui_queue::instance().post({shared_from_this(), view, std::move(text), {}});
}

void gauge_link::refresh() {
  queued.store(false);
  const int32_t shown_range = range.load();
  gauge->SetRange(shown_range);
  gauge->SetValue(std::clamp(value.load(), 0, shown_range));
}

void label_link::show(std::string new_text) {
  {
    std::lock_guard lock(mutex);
    text = std::move(new_text);
  }
  if (!queued.exchange(true)) channel->post([this] { refresh(); });
}

void label_link::refresh() {
  queued.store(false);
  std::string shown;
  {
    std::lock_guard lock(mutex);
    shown = text;
  }
  label->SetLabelText(log_text(shown));
  // A longer text than the label was sized for (a ROM of 16 MiB or more) widens it.
  const wxSize needed = label->GetTextExtent(label->GetLabel());
  if (needed.x > label->GetMinSize().x) {
    label->SetMinSize(needed);
    label->GetParent()->Layout();
  }
}
