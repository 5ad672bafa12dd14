// A reader without hardware: fixed data, short sleeps, CPU writes echoed to the log.
#include <algorithm>
#include <chrono>
#include <thread>

#include "reader/reader_ops.h"

namespace {

struct dummy_handle {
  const log_sink* log;
};

dummy_handle* as_dummy(reader_handle* reader) { return reinterpret_cast<dummy_handle*>(reader); }

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

reader_handle* dummy_open(const log_sink* log) {
  return reinterpret_cast<reader_handle*>(new dummy_handle{log});
}
void dummy_close(reader_handle* reader) { delete as_dummy(reader); }
void dummy_init(reader_handle*) {}
void dummy_flash_status(reader_handle*, uint8_t busy[2]) { busy[0] = busy[1] = 0; }
uint8_t dummy_vram_connection(reader_handle*) { return 0; }

constexpr int32_t block_size = 512;

void dummy_read(reader_handle*, const progress_sink* progress, int32_t, int32_t length, uint8_t* destination) {
  int32_t done = 0;
  for (; length - done >= block_size; done += block_size) {
    sleep_ms(10);
    std::fill_n(destination + done, block_size, 0x02);
    progress->add(block_size);
  }
  const int32_t rest = length - done;
  if (rest > 0) {
    std::fill_n(destination + done, rest, 0x21);
    progress->add(rest);
  }
}

void dummy_cpu_write(reader_handle* reader, int32_t address, int32_t length, const uint8_t* source) {
  const log_sink* log = as_dummy(reader)->log;
  if (length >= 1 && length <= 8 && log)
    for (int32_t i = 0; i < length; i++) log_printf(*log, " cpu_write $%04x <- $%02x\n", address + i, source[i]);
  sleep_ms(4);
}
void dummy_ppu_write(reader_handle*, int32_t, int32_t, const uint8_t*) { sleep_ms(4); }
void dummy_flash_config(reader_handle*, int32_t, int32_t, int32_t, int32_t, bool) {}
void dummy_flash_erase(reader_handle*, int32_t, bool wait) {
  if (wait) sleep_ms(10);
}
int32_t dummy_flash_program(reader_handle*, const progress_sink* progress, int32_t, int32_t, const uint8_t*,
                            bool wait, bool) {
  if (wait) sleep_ms(20);
  progress->add(block_size);
  return block_size;
}
void dummy_flash_query(reader_handle*, uint8_t reply[2]) { reply[0] = reply[1] = 0; }

// The buses differ only in what a write shows.
constexpr bus_ops dummy_bus_ops(decltype(bus_ops::write) write) {
  return {.read = dummy_read,
          .write = write,
          .flash_config = dummy_flash_config,
          .flash_erase = dummy_flash_erase,
          .flash_program = dummy_flash_program,
          .flash_query = dummy_flash_query};
}

}  // namespace

const reader_ops reader_dummy = {
    .name = "dummy",
    .open = dummy_open,
    .close = dummy_close,
    .init = dummy_init,
    .flash_status = dummy_flash_status,
    .vram_connection = dummy_vram_connection,
    .cpu = dummy_bus_ops(dummy_cpu_write),
    .ppu = dummy_bus_ops(dummy_ppu_write),
};
