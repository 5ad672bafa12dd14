// The USB cartridge reader: discovery, and every reader operation as vendor
// control requests on the default endpoint, through the selected transport.
#include "reader/reader_usb.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "reader/reader_ops.h"
#include "reader/reader_usb_protocol.h"
#include "reader/usb_transport.h"

namespace up = usb_protocol;

namespace {

struct usb_handle {
  std::unique_ptr<usb_link> device;
  std::shared_ptr<usb_transport> transport;  // outlives the device it opened
};

usb_handle* as_usb(reader_handle* reader) { return reinterpret_cast<usb_handle*>(reader); }

std::mutex manufacturer_lock;
std::string manufacturer_pattern = "*";

// Reads a string descriptor as text; false when the device does not answer.
bool string_read(usb_link& device, int index, std::string& text) {
  text.clear();
  if (index == 0) return true;
  char simple[256];
  if (device.get_string_simple(index, simple, sizeof simple) >= 0) {
    text.assign(simple, strnlen(simple, sizeof simple));
    return true;
  }
  uint8_t reply[256];
  const int got = device.control_msg(up::descriptor_type_in, up::get_descriptor, 0x0300 + index,
                                     up::language_us_english, reply, sizeof reply, up::descriptor_timeout_ms);
  if (got < 0) return false;
  if (got < 2 || reply[1] != up::string_descriptor) return true;
  const int end = std::min(got, int(reply[0]));
  for (int at = 2; at + 1 < end; at += 2) text += reply[at + 1] == 0 ? char(reply[at]) : '?';
  return true;
}

reader_handle* driver_open(const log_sink*) {
  auto transport = usb_transport_current();
  const std::string manufacturer = reader_usb_manufacturer();
  for (const usb_device_entry& entry : transport->devices()) {
    if (entry.vendor_id != up::vendor_id || entry.product_id != up::product_id) continue;
    std::unique_ptr<usb_link> device = transport->open(entry);
    if (!device) continue;
    std::string text;
    if (!string_read(*device, entry.manufacturer_index, text) || !reader_usb_pattern_match(manufacturer, text))
      continue;
    if (!string_read(*device, entry.product_index, text) || !reader_usb_pattern_match(up::product_name, text)) continue;
    return reinterpret_cast<reader_handle*>(new usb_handle{std::move(device), std::move(transport)});
  }
  return nullptr;
}

void driver_close(reader_handle* reader) { delete as_usb(reader); }

// One request; a count other than the expected one ends the job.
void request(reader_handle* reader, int type, int code, int value, int index, uint8_t* data, int size) {
  usb_handle& usb = *as_usb(reader);
  const int got = usb.device->control_msg(type, code, value & 0xffff, index, data, size, up::timeout_ms);
  if (got == size) return;
  // The library sets no error for a transfer that merely came up short, and
  // its text would then name an older failure or none at all.
  if (got < 0) throw job_error(usb.transport->last_error());
  char short_text[64];
  std::snprintf(short_text, sizeof short_text, "short transfer: %d of %d bytes", got, size);
  throw job_error(short_text);
}

void command(reader_handle* reader, int code, int value, int index) {
  request(reader, up::type_out, code, value, index, nullptr, 0);
}

// A scrambled copy goes out; the caller's bytes stay as they are.
void send(reader_handle* reader, int code, int value, int index, const uint8_t* data, int size) {
  std::array<uint8_t, up::chunk> copy;
  std::transform(data, data + size, copy.begin(), [](uint8_t byte) { return uint8_t(byte ^ up::scramble_mask); });
  request(reader, up::type_out, code, value, index, copy.data(), size);
}

void driver_init(reader_handle* reader) { command(reader, up::init, 0, 0); }

void driver_flash_status(reader_handle* reader, uint8_t busy[2]) {
  request(reader, up::type_in, up::flash_status, 0, up::bus_both, busy, 2);
}

uint8_t driver_vram_connection(reader_handle* reader) {
  uint8_t code = 0;
  request(reader, up::type_in, up::vram_connection, 0, 0, &code, 1);
  return code;
}

struct bus_codes {
  int read, write, select;
};
constexpr bus_codes cpu_bus{.read = up::cpu_read, .write = up::cpu_write, .select = up::bus_cpu};
constexpr bus_codes ppu_bus{.read = up::ppu_read, .write = up::ppu_write, .select = up::bus_ppu};

template <const bus_codes& bus>
void bus_read(reader_handle* reader, const progress_sink* progress, int32_t address, int32_t length,
              uint8_t* destination) {
  while (length > 0) {
    const int32_t size = std::min<int32_t>(length, up::chunk);
    request(reader, up::type_in, bus.read, address, 0, destination, size);
    progress->add(size);
    address += size;
    destination += size;
    length -= size;
  }
}

template <const bus_codes& bus>
void bus_write(reader_handle* reader, int32_t address, int32_t length, const uint8_t* source) {
  while (length > 0) {
    const int32_t size = std::min<int32_t>(length, up::chunk);
    send(reader, bus.write, address, 0, source, size);
    address += size;
    source += size;
    length -= size;
  }
}

template <const bus_codes& bus>
void bus_flash_config(reader_handle* reader, int32_t command_0000, int32_t command_2aaa, int32_t command_5555,
                      int32_t page_size, bool retry) {
  const uint8_t record[up::flash_config_size] = {
      uint8_t(command_0000),      uint8_t(command_0000 >> 8), uint8_t(command_2aaa),
      uint8_t(command_2aaa >> 8), uint8_t(command_5555),      uint8_t(command_5555 >> 8),
      uint8_t(page_size),         uint8_t(page_size >> 8),    uint8_t(retry ? 1 : 0)};
  send(reader, up::flash_config, 0, bus.select, record, sizeof record);
}

template <const bus_codes& bus>
void busy_wait(reader_handle* reader) {
  uint8_t busy = 0;
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(up::busy_pause_ms));
    request(reader, up::type_in, up::flash_status, 0, bus.select, &busy, 1);
  } while (busy != 0);
}

template <const bus_codes& bus>
void bus_flash_erase(reader_handle* reader, int32_t address, bool wait) {
  command(reader, up::flash_erase, address, bus.select);
  if (wait) busy_wait<bus>(reader);
}

template <const bus_codes& bus>
void page_program(reader_handle* reader, int32_t address, const uint8_t* page, bool skip_blank) {
  const bool blank = std::all_of(page, page + up::flash_page, [](uint8_t byte) { return byte == 0xff; });
  if (!(skip_blank && blank)) send(reader, up::flash_program, address, bus.select, page, up::flash_page);
}

template <const bus_codes& bus>
int32_t bus_flash_program(reader_handle* reader, const progress_sink* progress, int32_t address, int32_t length,
                          const uint8_t* data, bool wait, bool skip_blank) {
  if (!wait) {
    page_program<bus>(reader, address, data, skip_blank);
    progress->add(up::flash_page);
    return up::flash_page;
  }
  const int32_t covered = length - length % up::flash_page;
  for (int32_t done = 0; done < covered; done += up::flash_page) {
    page_program<bus>(reader, address + done, data + done, skip_blank);
    busy_wait<bus>(reader);
    progress->add(up::flash_page);
  }
  return covered;
}

template <const bus_codes& bus>
void bus_flash_query(reader_handle* reader, uint8_t reply[2]) {
  request(reader, up::type_in, up::flash_query, 0, bus.select, reply, 2);
}

template <const bus_codes& bus>
constexpr bus_ops usb_bus_ops{
    .read = bus_read<bus>,
    .write = bus_write<bus>,
    .flash_config = bus_flash_config<bus>,
    .flash_erase = bus_flash_erase<bus>,
    .flash_program = bus_flash_program<bus>,
    .flash_query = bus_flash_query<bus>,
};

}  // namespace

void reader_usb_manufacturer_set(const std::string& pattern) {
  std::lock_guard lock(manufacturer_lock);
  manufacturer_pattern = pattern;
}

std::string reader_usb_manufacturer() {
  std::lock_guard lock(manufacturer_lock);
  return manufacturer_pattern;
}

const reader_ops reader_usb = {
    .name = "zelko",
    .open = driver_open,
    .close = driver_close,
    .init = driver_init,
    .flash_status = driver_flash_status,
    .vram_connection = driver_vram_connection,
    .cpu = usb_bus_ops<cpu_bus>,
    .ppu = usb_bus_ops<ppu_bus>,
};
