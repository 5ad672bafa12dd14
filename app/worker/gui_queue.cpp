#include "app/worker/gui_queue.h"

#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "app/page_helpers.h"
#include "app/worker/job_channel.h"

namespace {
// Text applied per drain; the rest waits for the next one, so that a flood of
// log lines cannot hold the event loop for long.
constexpr size_t drain_text_budget = 16 * 1024;
}  // namespace

gui_queue& gui_queue::instance() {
  // Never destroyed: a worker that outlives the window may still post (and be dropped).
  static gui_queue* queue = new gui_queue;
  return *queue;
}

void gui_queue::post(gui_message message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(message));
  if (!drain_pending_ && wxTheApp) {
    drain_pending_ = true;
    wxTheApp->CallAfter([this] { drain(); });
  }
}

void gui_queue::drain() {
  std::deque<gui_message> batch;
  bool more;
  {
    std::lock_guard lock(mutex_);
    size_t text = 0;
    while (!messages_.empty() && text < drain_text_budget) {
      text += messages_.front().text.size();
      batch.push_back(std::move(messages_.front()));
      messages_.pop_front();
    }
    more = drain_pending_ = !messages_.empty();
  }
  // Not CallAfter: the library runs every pending call before it returns to
  // the event loop, so a long queue would hold it until the queue is empty.
  if (more) {
    if (!pacer_) {
      pacer_ = new wxTimer;
      pacer_->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { drain(); });
    }
    pacer_->StartOnce(1);
  }

  // Neighbouring texts for one view go in with one AppendText.
  wxTextCtrl* view = nullptr;
  wxString pending;
  const auto flush = [&] {
    if (view && !pending.empty()) view->AppendText(pending);
    pending.clear();
    view = nullptr;
  };
  for (gui_message& message : batch) {
    if (message.channel && message.channel->cancelled()) continue;
    if (message.log_view) {
      if (message.log_view != view) flush();
      view = message.log_view;
      pending += log_text(message.text);
    } else {
      flush();
      message.action();
    }
  }
  flush();
}
