// The one road from a worker thread to the window. wxMutexGuiEnter does not
// lock on wxGTK3, so workers never touch a control: they post messages into
// this FIFO, and one handler on the GUI thread applies them in order.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class wxTextCtrl;
class wxTimer;
class job_channel;

struct gui_message {
  std::shared_ptr<const job_channel> channel;  // its job's message; dropped once the job is cancelled
  wxTextCtrl* log_view = nullptr;              // set: append text to this view
  std::string text;
  std::function<void()> action;                // otherwise: run this
};

class gui_queue {
 public:
  static gui_queue& instance();
  void post(gui_message message);  // any thread

 private:
  void drain();  // GUI thread

  std::mutex mutex_;
  std::deque<gui_message> messages_;
  bool drain_pending_ = false;
  wxTimer* pacer_ = nullptr;  // GUI thread: spaces out the drains of a long queue
};
