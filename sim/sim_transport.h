// A USB bus of simulated devices for the reader driver: virtual readers and
// look-alikes, with faults to inject and every request counted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/job_error.h"
#include "reader/reader_usb_protocol.h"
#include "reader/usb_transport.h"
#include "sim/virtual_reader.h"

struct sim_request {
  int request_type, request, value, index, size;
  std::vector<uint8_t> wire;  // OUT data as sent, still scrambled
};

// A virtual cartridge's file held by this process: another process that
// loaded it would work on old contents, and the last to save would win.
class sim_file_lock {
 public:
  explicit sim_file_lock(int descriptor) : descriptor_(descriptor) {}
  ~sim_file_lock();
  sim_file_lock(const sim_file_lock&) = delete;
  sim_file_lock& operator=(const sim_file_lock&) = delete;

 private:
  int descriptor_;
};

// The lock on the file (shared within this process); fails when another
// process holds it or the file cannot be opened.
[[nodiscard]] step_result sim_file_lock_take(const std::string& path, std::shared_ptr<sim_file_lock>& taken);

// Contents of a virtual cartridge that could not be written back: the job
// that changed them has failed. The message is printed when it happens.
void sim_save_failed(const std::string& message);
// True once a save has failed in this process.
bool sim_save_has_failed();

// KORVU_SIM_FAIL_AT=N: the virtual readers of this process fail control
// transfer N after each open, as a lost USB link does (for fault sweeps of
// whole jobs); -1 without it.
int sim_fail_at_from_environment();

struct sim_device {
  uint16_t vendor_id = usb_protocol::vendor_id;
  uint16_t product_id = usb_protocol::product_id;
  std::string manufacturer = "korvu";  // empty: the device names none
  std::string product = usb_protocol::product_name;
  bool opens = true;
  bool simple_strings = true;              // false: the library's string call fails and the driver asks directly
  std::shared_ptr<virtual_reader> reader;  // null: stalls every vendor request
  int latency_ms = 0;                      // added to every control transfer

  // Faults, by the index of the control transfer since the device was opened.
  int fail_at = -1;   // fails with a library error
  int short_at = -1;  // answers one byte short

  std::function<void()> on_close;  // e.g. writes the battery save back
  std::shared_ptr<sim_file_lock> lock;

  // What the driver did.
  int opened = 0;
  int closed = 0;
  int requests = 0;     // control transfers since the last open
  bool record = false;  // keep every request in log
  std::vector<sim_request> log;
};

class sim_transport final : public usb_transport {
 public:
  // The device stays shared so that a test can look at it afterwards.
  std::shared_ptr<sim_device> add(sim_device device);

  std::vector<usb_device_entry> devices() override;
  std::unique_ptr<usb_link> open(const usb_device_entry& device) override;
  std::string last_error() override { return *last_error_; }

 private:
  std::vector<std::shared_ptr<sim_device>> devices_;
  std::shared_ptr<std::string> last_error_ = std::make_shared<std::string>("No error");
};
