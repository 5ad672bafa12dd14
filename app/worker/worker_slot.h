// The workers alive and the one reader they share. A cancelled job goes on
// until its script stops and its reader is closed; the next job waits for
// that, and closing the window cancels every job and waits, bounded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class job_channel;

class worker_slot {
 public:
  static worker_slot& instance();

  void join(std::shared_ptr<job_channel> channel);  // a worker is made
  void leave(const job_channel* channel);           // and gone

  // Worker thread: waits until no other job holds the reader; false when its own job is cancelled meanwhile.
  bool reader_claim(const job_channel& channel);
  void reader_release();

  void cancel_all();
  bool wait_until_empty(std::chrono::milliseconds limit);  // false when a worker is still alive
  bool empty();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<job_channel>> workers_;
  bool reader_busy_ = false;
};
