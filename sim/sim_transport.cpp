#include "sim/sim_transport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace up = usb_protocol;

namespace {

// The texts the USB library gives on Linux.
constexpr const char* stalled = "error sending control message: Broken pipe";
constexpr const char* timed_out = "error sending control message: Connection timed out";
constexpr const char* string_failed = "could not get string descriptor: Broken pipe";

constexpr uint8_t manufacturer_index = 1;
constexpr uint8_t product_index = 2;

class sim_link final : public usb_link {
 public:
  sim_link(std::shared_ptr<sim_device> device, std::shared_ptr<std::string> last_error)
      : device_(std::move(device)), last_error_(std::move(last_error)) {
    ++device_->opened;
    device_->requests = 0;
    device_->log.clear();
  }
  ~sim_link() override {
    ++device_->closed;
    if (device_->on_close) device_->on_close();
  }
  sim_link(const sim_link&) = delete;
  sim_link& operator=(const sim_link&) = delete;

  int get_string_simple(int index, char* text, size_t size) override {
    const std::string* string = string_of(index);
    if (!device_->simple_strings || !string || size == 0) {
      *last_error_ = string_failed;
      return -1;
    }
    const size_t length = std::min(string->size(), size - 1);
    std::memcpy(text, string->data(), length);
    text[length] = 0;
    return int(length);
  }

  int control_msg(int request_type, int request, int value, int index, uint8_t* data, int size, int) override {
    sim_device& device = *device_;
    const int number = device.requests++;
    if (device.latency_ms > 0) pace(std::chrono::milliseconds(device.latency_ms));
    if (device.record)
      device.log.push_back({request_type, request, value, index, size,
                            request_type & 0x80 ? std::vector<uint8_t>() : std::vector<uint8_t>(data, data + size)});
    if (number == device.fail_at) {
      *last_error_ = timed_out;
      return -110;
    }
    int got = -1;
    if (request_type == up::descriptor_type_in && request == up::get_descriptor)
      got = descriptor(value, data, size);
    else if (device.reader)
      got = device.reader->control(request_type, request, value, index, data, size);
    if (got < 0) {
      *last_error_ = stalled;
      return -32;
    }
    return number == device.short_at && got > 0 ? got - 1 : got;
  }

 private:
  // Each request costs the latency on top of the host's own time. A sleep
  // wakes late; what it overslept is taken off the next request's wait, so
  // that the lateness of many sleeps does not add up.
  void pace(std::chrono::milliseconds latency) {
    const auto start = std::chrono::steady_clock::now();
    deadline_ = std::max(deadline_, start - overslept_) + latency;
    std::this_thread::sleep_until(deadline_);
    overslept_ = std::max(std::chrono::steady_clock::now() - deadline_, std::chrono::steady_clock::duration::zero());
  }

  const std::string* string_of(int index) const {
    if (index == manufacturer_index && !device_->manufacturer.empty()) return &device_->manufacturer;
    if (index == product_index) return &device_->product;
    return nullptr;
  }

  // A string descriptor in UTF-16LE, as a device sends it.
  int descriptor(int value, uint8_t* data, int size) const {
    if ((value >> 8) != up::string_descriptor) return -1;
    const std::string* string = string_of(value & 0xff);
    if (!string) return -1;
    const int length = std::min<int>(2 + 2 * int(string->size()), 254);
    uint8_t reply[254] = {uint8_t(length), up::string_descriptor};
    for (int at = 2; at < length; at += 2) reply[at] = uint8_t((*string)[(at - 2) / 2]);
    const int sent = std::min(length, size);
    std::memcpy(data, reply, sent);
    return sent;
  }

  std::shared_ptr<sim_device> device_;
  std::shared_ptr<std::string> last_error_;
  std::chrono::steady_clock::time_point deadline_{};
  std::chrono::steady_clock::duration overslept_{};
};

}  // namespace

sim_file_lock::~sim_file_lock() { ::close(descriptor_); }

step_result sim_file_lock_take(const std::string& path, std::shared_ptr<sim_file_lock>& taken) {
  static std::mutex guard;
  static std::map<std::string, std::weak_ptr<sim_file_lock>> held;
  std::error_code error;
  const std::string key = std::filesystem::weakly_canonical(path, error).string();
  const std::lock_guard<std::mutex> lock(guard);
  taken = held[key].lock();
  if (taken) return {};
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return job_error("cannot read " + path);
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    ::close(descriptor);
    return job_error(path + " is in use by another process (one virtual cartridge, one korvu at a time)");
  }
  taken = std::make_shared<sim_file_lock>(descriptor);
  held[key] = taken;
  return {};
}

namespace {
std::atomic<bool> save_failed{false};
}

void sim_save_failed(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  save_failed = true;
}

bool sim_save_has_failed() { return save_failed; }

int sim_fail_at_from_environment() {
  const char* text = std::getenv("KORVU_SIM_FAIL_AT");
  return text && *text ? std::atoi(text) : -1;
}

std::shared_ptr<sim_device> sim_transport::add(sim_device device) {
  devices_.push_back(std::make_shared<sim_device>(std::move(device)));
  return devices_.back();
}

std::vector<usb_device_entry> sim_transport::devices() {
  std::vector<usb_device_entry> entries;
  for (size_t position = 0; position < devices_.size(); ++position) {
    const sim_device& device = *devices_[position];
    entries.push_back({.vendor_id = device.vendor_id,
                       .product_id = device.product_id,
                       .manufacturer_index = device.manufacturer.empty() ? uint8_t(0) : manufacturer_index,
                       .product_index = product_index,
                       .position = position});
  }
  return entries;
}

std::unique_ptr<usb_link> sim_transport::open(const usb_device_entry& entry) {
  if (entry.position >= devices_.size() || !devices_[entry.position]->opens) return nullptr;
  return std::make_unique<sim_link>(devices_[entry.position], last_error_);
}
