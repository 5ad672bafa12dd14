// The wire protocol of the USB cartridge reader, shared by the driver and by
// the virtual reader that stands in for the firmware.
#pragma once

#include <cstdint>

namespace usb_protocol {

constexpr uint16_t vendor_id = 0x16c0;
constexpr uint16_t product_id = 0x05dc;
constexpr const char* product_name = "zelko";

constexpr int type_out = 0x40;  // host to device, vendor, device recipient
constexpr int type_in = 0xc0;   // device to host, vendor, device recipient
constexpr int timeout_ms = 4000;
constexpr int chunk = 256;  // largest data stage of one read or write
constexpr int flash_page = 256;
constexpr int busy_pause_ms = 10;

// Every byte of an OUT data stage is XORed with this; the firmware removes it.
constexpr uint8_t scramble_mask = 0xa5;

enum request : int {
  init = 1,
  cpu_read = 3,
  cpu_write = 4,
  ppu_read = 6,
  ppu_write = 7,
  flash_status = 8,
  flash_config = 9,
  flash_program = 10,
  flash_erase = 11,
  flash_query = 12,
  vram_connection = 13,
};

// wIndex of the flash requests.
enum bus_select : int { bus_cpu = 1, bus_ppu = 2, bus_both = 3 };

constexpr int flash_config_size = 9;

// A standard GET_DESCRIPTOR for a string, sent when the library's own
// string request fails.
constexpr int descriptor_type_in = 0x80;
constexpr int get_descriptor = 6;
constexpr int string_descriptor = 3;
constexpr int language_us_english = 0x0409;
constexpr int descriptor_timeout_ms = 5000;

}  // namespace usb_protocol
