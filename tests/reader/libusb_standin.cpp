// A stand-in for the libusb 0.1 library, loaded with LD_PRELOAD in tests, so
// that the real transport (usb_transport_libusb.cpp) runs end to end against a
// virtual reader. KORVU_STANDIN names the iNES image of the cartridge (unset:
// a bus without devices); KORVU_STANDIN_FAIL_AT=N makes control transfer N
// fail, KORVU_STANDIN_NO_STRINGS=1 makes the string call fail so that the
// driver asks for the descriptor itself.
#include <usb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "image/file_io.h"
#include "sim/mapper_table.h"
#include "sim/sim_image.h"
#include "sim/sim_transport.h"

namespace {

struct standin_bus {
  std::shared_ptr<sim_transport> transport = std::make_shared<sim_transport>();
  std::vector<usb_device_entry> entries;
  std::vector<struct usb_device> devices;
  struct usb_bus bus = {};
  std::string error_text;
};

int env_int(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

std::shared_ptr<virtual_reader> standin_reader(const char* image_path) {
  cartridge_config config;
  if (cartridge_config_from_image(file_load(image_path), config)) return nullptr;
  std::unique_ptr<cartridge> cart = cartridge_make(std::move(config));
  return cart ? std::make_shared<virtual_reader>(std::move(cart)) : nullptr;
}

standin_bus& standin() {
  static standin_bus* bus = [] {
    auto* made = new standin_bus;  // lives as long as the process, as the library's state does
    if (const char* image = std::getenv("KORVU_STANDIN")) {
      sim_device device;
      device.reader = standin_reader(image);
      device.fail_at = env_int("KORVU_STANDIN_FAIL_AT", -1);
      device.simple_strings = env_int("KORVU_STANDIN_NO_STRINGS", 0) == 0;
      if (device.reader) made->transport->add(std::move(device));
    }
    return made;
  }();
  return *bus;
}

usb_link* link_of(usb_dev_handle* handle) { return reinterpret_cast<usb_link*>(handle); }

}  // namespace

extern "C" {

void usb_init(void) { standin(); }
int usb_find_busses(void) { return 1; }

int usb_find_devices(void) {
  standin_bus& s = standin();
  s.entries = s.transport->devices();
  s.devices.assign(s.entries.size(), {});
  for (size_t i = 0; i < s.devices.size(); ++i) {
    struct usb_device& device = s.devices[i];
    device.next = i + 1 < s.devices.size() ? &s.devices[i + 1] : nullptr;
    device.bus = &s.bus;
    device.descriptor.idVendor = s.entries[i].vendor_id;
    device.descriptor.idProduct = s.entries[i].product_id;
    device.descriptor.iManufacturer = s.entries[i].manufacturer_index;
    device.descriptor.iProduct = s.entries[i].product_index;
  }
  s.bus.devices = s.devices.empty() ? nullptr : s.devices.data();
  return int(s.devices.size());
}

struct usb_bus* usb_get_busses(void) { return &standin().bus; }

usb_dev_handle* usb_open(struct usb_device* device) {
  standin_bus& s = standin();
  const size_t position = size_t(device - s.devices.data());
  if (position >= s.entries.size()) return nullptr;
  return reinterpret_cast<usb_dev_handle*>(s.transport->open(s.entries[position]).release());
}

int usb_close(usb_dev_handle* handle) {
  delete link_of(handle);
  return 0;
}

int usb_get_string_simple(usb_dev_handle* handle, int index, char* text, size_t size) {
  return link_of(handle)->get_string_simple(index, text, size);
}

int usb_control_msg(usb_dev_handle* handle, int request_type, int request, int value, int index, char* data,
                    int size, int timeout) {
  return link_of(handle)->control_msg(request_type, request, value, index, reinterpret_cast<uint8_t*>(data), size,
                                      timeout);
}

char* usb_strerror(void) {
  standin_bus& s = standin();
  s.error_text = s.transport->last_error();
  return s.error_text.data();
}

}  // extern "C"
