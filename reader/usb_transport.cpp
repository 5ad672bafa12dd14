#include "reader/usb_transport.h"

#include <mutex>

namespace {

std::mutex selection_lock;
std::shared_ptr<usb_transport> selected;

}  // namespace

void usb_transport_select(std::shared_ptr<usb_transport> transport) {
  std::lock_guard lock(selection_lock);
  selected = std::move(transport);
}

std::shared_ptr<usb_transport> usb_transport_current() {
  std::lock_guard lock(selection_lock);
  if (!selected) selected = usb_transport_libusb();
  return selected;
}
