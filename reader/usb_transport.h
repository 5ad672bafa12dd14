// The few USB calls the reader driver makes, behind an interface, so that the
// same driver code runs over the USB library or over the virtual reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct usb_device_entry {
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  uint8_t manufacturer_index = 0;  // string descriptor indexes, 0 = none
  uint8_t product_index = 0;
  size_t position = 0;  // the transport's own reference to the device
};

// One opened device; destroying it closes the device.
class usb_link {
 public:
  virtual ~usb_link() = default;
  // The string descriptor as plain text; its length, or negative on failure.
  virtual int get_string_simple(int index, char* text, size_t size) = 0;
  // One control transfer; the byte count moved, or negative on failure.
  virtual int control_msg(int request_type, int request, int value, int index, uint8_t* data, int size,
                          int timeout_ms) = 0;
};

class usb_transport {
 public:
  virtual ~usb_transport() = default;
  // Scans the buses and lists every device, in the library's order.
  virtual std::vector<usb_device_entry> devices() = 0;
  // Null when the device cannot be opened.
  virtual std::unique_ptr<usb_link> open(const usb_device_entry& device) = 0;
  // The library's text for its last failure.
  virtual std::string last_error() = 0;
};

std::shared_ptr<usb_transport> usb_transport_libusb();

// The transport every later reader open uses, for the whole process (the
// reader table's open takes no context). Null selects the USB library again.
void usb_transport_select(std::shared_ptr<usb_transport> transport);
std::shared_ptr<usb_transport> usb_transport_current();
