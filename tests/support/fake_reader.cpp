#include "fake_reader.h"

#include <algorithm>

namespace {

fake_cartridge cartridge;

struct fake_handle {};  // allocated, so that a close too many shows

void count_operation(reader_handle*) {
  if (cartridge.operations++ == cartridge.fail_at) throw job_error(cartridge.error_text);
}

reader_handle* fake_open(const log_sink*) {
  cartridge.opened++;
  return reinterpret_cast<reader_handle*>(new fake_handle);
}
void fake_close(reader_handle* reader) {
  cartridge.closed++;
  delete reinterpret_cast<fake_handle*>(reader);
}
void fake_init(reader_handle* reader) { count_operation(reader); }
void fake_status(reader_handle*, uint8_t busy[2]) { busy[0] = busy[1] = 0; }
uint8_t fake_vram(reader_handle* reader) {
  count_operation(reader);
  return cartridge.vram;
}

template <fake_bus fake_cartridge::*bus>
void fake_read(reader_handle* reader, const progress_sink* progress, int32_t address, int32_t length,
               uint8_t* destination) {
  count_operation(reader);
  fake_bus& b = cartridge.*bus;
  const bool changed = b.unstable_after >= 0 && b.reads >= b.unstable_after;
  b.reads++;
  for (int32_t i = 0; i < length; i++)
    destination[i] = static_cast<uint8_t>(b.bytes[(address + i) & 0xFFFF] + (changed ? b.reads : 0));
  progress->add(length);
}

template <fake_bus fake_cartridge::*bus>
void fake_write(reader_handle* reader, int32_t address, int32_t length, const uint8_t* source) {
  count_operation(reader);
  fake_bus& b = cartridge.*bus;
  b.writes.emplace_back(address, std::vector<uint8_t>(source, source + length));
  if (b.ram)
    for (int32_t i = 0; i < length; i++)
      if (address + i < b.ignore_writes_from) b.bytes[(address + i) & 0xFFFF] = source[i];
}

void fake_config(reader_handle*, int32_t, int32_t, int32_t, int32_t, bool) {}
void fake_erase(reader_handle*, int32_t, bool) {}
int32_t fake_program(reader_handle*, const progress_sink*, int32_t, int32_t, const uint8_t*, bool, bool) {
  return 256;
}
void fake_query(reader_handle*, uint8_t reply[2]) { reply[0] = reply[1] = 0; }

}  // namespace

fake_cartridge& fake_reader_cartridge() { return cartridge; }
void fake_reader_reset() { cartridge = fake_cartridge{}; }

const reader_ops reader_fake = {
    "fake",
    fake_open,
    fake_close,
    fake_init,
    fake_status,
    fake_vram,
    {fake_read<&fake_cartridge::cpu>, fake_write<&fake_cartridge::cpu>, fake_config, fake_erase, fake_program,
     fake_query},
    {fake_read<&fake_cartridge::ppu>, fake_write<&fake_cartridge::ppu>, fake_config, fake_erase, fake_program,
     fake_query},
};
