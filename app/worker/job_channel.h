// What a running job shares with the GUI thread: its cancel flag and the log
// and progress targets its sinks report into. Every message the job queues
// holds the channel, so the targets stay valid however long the worker lives.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/records.h"

class wxGauge;
class wxStaticText;
class wxTextCtrl;
class job_channel;

// The log_sink's user_data: the log view, as seen by one job.
struct log_link {
  job_channel* channel;
  wxTextCtrl* view;
};

// The progress_sink's gauge: the worker stores, the GUI thread shows.
struct gauge_link {
  job_channel* channel;
  wxGauge* gauge;
  std::atomic<int32_t> range;
  std::atomic<int32_t> value{0};
  std::atomic<bool> queued{false};  // a refresh is waiting in the queue
  void refresh();                   // GUI thread
};

// The progress_sink's label; the last text written wins.
struct label_link {
  job_channel* channel;
  wxStaticText* label;
  std::mutex mutex;
  std::string text;
  std::atomic<bool> queued{false};
  void show(std::string new_text);  // worker
  void refresh();                   // GUI thread
};

class job_channel : public std::enable_shared_from_this<job_channel> {
 public:
  std::atomic<bool> cancel{false};

  bool cancelled() const { return cancel.load(std::memory_order_relaxed); }

  // Sinks for a request; built on the GUI thread before the worker starts.
  log_sink log(wxTextCtrl* view);
  progress_sink progress(wxGauge* gauge, wxStaticText* label);

  // Runs action on the GUI thread after everything posted before it, unless
  // the job is cancelled by then.
  void post(std::function<void()> action);
  void post_text(wxTextCtrl* view, std::string text);

 private:
  std::deque<log_link> logs_;  // deques: the sinks keep pointers to their elements
  std::deque<gauge_link> gauges_;
  std::deque<label_link> labels_;
};
