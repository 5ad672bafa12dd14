#include "app/worker/worker_slot.h"

#include <algorithm>

#include "app/worker/job_channel.h"

worker_slot& worker_slot::instance() {
  static worker_slot* slot = new worker_slot;  // outlives any worker still running at exit
  return *slot;
}

void worker_slot::join(std::shared_ptr<job_channel> channel) {
  std::lock_guard lock(mutex_);
  workers_.push_back(std::move(channel));
}

void worker_slot::leave(const job_channel* channel) {
  std::lock_guard lock(mutex_);
  std::erase_if(workers_, [channel](const auto& w) { return w.get() == channel; });
  changed_.notify_all();
}

bool worker_slot::reader_claim(const job_channel& channel) {
  std::unique_lock lock(mutex_);
  // A cancel sets a flag without telling us, hence the short waits.
  while (reader_busy_) {
    if (channel.cancelled()) return false;
    changed_.wait_for(lock, std::chrono::milliseconds(20));
  }
  if (channel.cancelled()) return false;
  reader_busy_ = true;
  return true;
}

void worker_slot::reader_release() {
  std::lock_guard lock(mutex_);
  reader_busy_ = false;
  changed_.notify_all();
}

void worker_slot::cancel_all() {
  std::lock_guard lock(mutex_);
  for (const auto& w : workers_) w->cancel.store(true);
}

bool worker_slot::wait_until_empty(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return workers_.empty(); });
}

bool worker_slot::empty() {
  std::lock_guard lock(mutex_);
  return workers_.empty();
}
