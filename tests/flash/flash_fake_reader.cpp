#include "tests/flash/flash_fake_reader.h"

#include <algorithm>

namespace {

fake_flash state;

reader_handle* open(const log_sink*) {
  ++state.opened;
  return reinterpret_cast<reader_handle*>(&state);
}
void close(reader_handle*) { ++state.closed; }
void init(reader_handle*) {}

uint8_t next_busy(fake_flash_bus& bus) {
  if (bus.busy_for_ever) return 1;
  if (bus.busy.empty()) return 0;
  const uint8_t busy = bus.busy.front();
  bus.busy.pop_front();
  return busy;
}

void status(reader_handle*, uint8_t busy[2]) {
  ++state.status_polls;
  if (state.status_error) throw job_error(state.status_error);
  busy[0] = next_busy(state.cpu);
  busy[1] = next_busy(state.ppu);
}

uint8_t vram(reader_handle*) { return state.vram; }

template <fake_flash_bus fake_flash::*bus>
void read(reader_handle*, const progress_sink* progress, int32_t address, int32_t length, uint8_t* destination) {
  fake_flash_bus& b = state.*bus;
  ++b.reads;
  for (int32_t i = 0; i < length; ++i) {
    const int32_t at = (address + i) & b.address_mask;
    destination[i] = uint8_t(b.memory[at] ^ (at == b.corrupt_at ? 1 : 0));
  }
  progress->add(length);
}

void write(reader_handle*, int32_t, int32_t, const uint8_t*) {}

template <fake_flash_bus fake_flash::*bus>
void config(reader_handle*, int32_t, int32_t, int32_t, int32_t, bool) {
  ++(state.*bus).configs;
}

template <fake_flash_bus fake_flash::*bus>
void erase(reader_handle*, int32_t, bool) {
  ++(state.*bus).erases;
}

template <fake_flash_bus fake_flash::*bus>
int32_t program(reader_handle*, const progress_sink* progress, int32_t address, int32_t, const uint8_t* data, bool,
                bool skip_blank) {
  fake_flash_bus& b = state.*bus;
  b.programs.push_back(address);
  b.skip_blank.push_back(skip_blank);
  // The data holds one reader page; a reader that takes more counts the rest without data.
  for (int32_t i = 0; !b.takes_nothing && i < std::min(b.consumed, 256); ++i)
    b.memory[(address + i) & b.address_mask] = data[i];
  progress->add(b.consumed);
  return b.consumed;
}

template <fake_flash_bus fake_flash::*bus>
void query(reader_handle*, uint8_t reply[2]) {
  reply[0] = (state.*bus).id[0];
  reply[1] = (state.*bus).id[1];
}

}  // namespace

fake_flash& fake_flash_state() { return state; }
void fake_flash_reset() { state = fake_flash{}; }

const reader_ops reader_fake_flash = {
    "fake flash",
    open,
    close,
    init,
    status,
    vram,
    {read<&fake_flash::cpu>, write, config<&fake_flash::cpu>, erase<&fake_flash::cpu>, program<&fake_flash::cpu>,
     query<&fake_flash::cpu>},
    {read<&fake_flash::ppu>, write, config<&fake_flash::ppu>, erase<&fake_flash::ppu>, program<&fake_flash::ppu>,
     query<&fake_flash::ppu>},
};
