// The transport over the libusb 0.1 API; the only file that includes usb.h.
#include <usb.h>

#include "reader/usb_transport.h"

namespace {

class libusb_link final : public usb_link {
 public:
  explicit libusb_link(usb_dev_handle* handle) : handle_(handle) {}
  ~libusb_link() override { usb_close(handle_); }
  libusb_link(const libusb_link&) = delete;
  libusb_link& operator=(const libusb_link&) = delete;

  int get_string_simple(int index, char* text, size_t size) override {
    return usb_get_string_simple(handle_, index, text, size);
  }
  int control_msg(int request_type, int request, int value, int index, uint8_t* data, int size,
                  int timeout_ms) override {
    return usb_control_msg(handle_, request_type, request, value, index, reinterpret_cast<char*>(data), size,
                           timeout_ms);
  }

 private:
  usb_dev_handle* handle_;
};

class libusb_transport final : public usb_transport {
 public:
  std::vector<usb_device_entry> devices() override {
    usb_init();
    usb_find_busses();
    usb_find_devices();
    found_.clear();
    std::vector<usb_device_entry> entries;
    for (usb_bus* bus = usb_get_busses(); bus; bus = bus->next) {
      for (struct usb_device* device = bus->devices; device; device = device->next) {
        entries.push_back({.vendor_id = device->descriptor.idVendor,
                           .product_id = device->descriptor.idProduct,
                           .manufacturer_index = device->descriptor.iManufacturer,
                           .product_index = device->descriptor.iProduct,
                           .position = found_.size()});
        found_.push_back(device);
      }
    }
    return entries;
  }

  std::unique_ptr<usb_link> open(const usb_device_entry& entry) override {
    if (entry.position >= found_.size()) return nullptr;
    usb_dev_handle* handle = usb_open(found_[entry.position]);
    if (!handle) return nullptr;
    return std::make_unique<libusb_link>(handle);
  }

  std::string last_error() override { return usb_strerror(); }

 private:
  std::vector<struct usb_device*> found_;  // valid until the next scan
};

}  // namespace

std::shared_ptr<usb_transport> usb_transport_libusb() {
  static const auto transport = std::make_shared<libusb_transport>();
  return transport;
}
