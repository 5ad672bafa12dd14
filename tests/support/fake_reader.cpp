#include "fake_reader.h"

#include <algorithm>

namespace {

fake_cartridge cartridge;

struct fake_handle {};  // allocated, so that a close too many shows

template <fake_bus fake_cartridge::*bus>
std::string bus_name() {
  return bus == &fake_cartridge::cpu ? "cpu " : "ppu ";
}

constexpr const char* operation_names[] = {"init",   "status", "vram",    "read", "write",
                                           "config", "erase",  "program", "query"};

// `bus` names the bus of a bus operation, empty for the others.
void count_operation(reader_handle*, fake_operation operation, const std::string& bus = "") {
  cartridge.steps.push_back(bus + operation_names[int(operation)]);
  const bool fails = cartridge.operations++ == cartridge.fail_at || cartridge.fail_every == operation;
  if (fails) throw job_error(cartridge.error_text);
}

reader_handle* fake_open(const log_sink*) {
  cartridge.steps.push_back("open");
  cartridge.opened++;
  return reinterpret_cast<reader_handle*>(new fake_handle);
}
void fake_close(reader_handle* reader) {
  cartridge.steps.push_back("close");
  cartridge.closed++;
  delete reinterpret_cast<fake_handle*>(reader);
}
void fake_init(reader_handle* reader) { count_operation(reader, fake_operation::init); }

uint8_t next_busy(fake_bus& bus) {
  if (bus.busy_for_ever) return 1;
  if (bus.busy.empty()) return 0;
  const uint8_t busy = bus.busy.front();
  bus.busy.pop_front();
  return busy;
}

void fake_status(reader_handle* reader, uint8_t busy[2]) {
  cartridge.status_polls++;
  count_operation(reader, fake_operation::status);
  busy[0] = next_busy(cartridge.cpu);
  busy[1] = next_busy(cartridge.ppu);
}

uint8_t fake_vram(reader_handle* reader) {
  count_operation(reader, fake_operation::vram);
  return cartridge.vram;
}

template <fake_bus fake_cartridge::*bus>
void fake_read(reader_handle* reader, const progress_sink* progress, int32_t address, int32_t length,
               uint8_t* destination) {
  count_operation(reader, fake_operation::read, bus_name<bus>());
  fake_bus& b = cartridge.*bus;
  const bool changed = b.unstable_after >= 0 && b.reads >= b.unstable_after;
  b.reads++;
  for (int32_t i = 0; i < length; i++) {
    const int32_t at = (address + i) & b.address_mask;
    destination[i] = static_cast<uint8_t>((b.bytes[at] ^ (at == b.corrupt_at ? 1 : 0)) + (changed ? b.reads : 0));
  }
  if (length > 0) progress->add(length);
}

template <fake_bus fake_cartridge::*bus>
void fake_write(reader_handle* reader, int32_t address, int32_t length, const uint8_t* source) {
  count_operation(reader, fake_operation::write, bus_name<bus>());
  fake_bus& b = cartridge.*bus;
  b.writes.emplace_back(address, std::vector<uint8_t>(source, source + length));
  if (b.ram)
    for (int32_t i = 0; i < length; i++)
      if (address + i < b.ignore_writes_from) b.bytes[(address + i) & b.address_mask] = source[i];
}

template <fake_bus fake_cartridge::*bus>
void fake_config(reader_handle* reader, int32_t, int32_t, int32_t, int32_t, bool) {
  count_operation(reader, fake_operation::config, bus_name<bus>());
  (cartridge.*bus).configs++;
}

template <fake_bus fake_cartridge::*bus>
void fake_erase(reader_handle* reader, int32_t, bool) {
  count_operation(reader, fake_operation::erase, bus_name<bus>());
  (cartridge.*bus).erases++;
}

template <fake_bus fake_cartridge::*bus>
int32_t fake_program(reader_handle* reader, const progress_sink* progress, int32_t address, int32_t,
                     const uint8_t* data, bool, bool skip_blank) {
  count_operation(reader, fake_operation::program, bus_name<bus>());
  fake_bus& b = cartridge.*bus;
  b.programs.push_back(address);
  b.skip_blank.push_back(skip_blank);
  // The data holds one reader page; a reader that takes more counts the rest without data.
  for (int32_t i = 0; !b.takes_nothing && i < std::min(b.consumed, 256); ++i)
    b.bytes[(address + i) & b.address_mask] = data[i];
  progress->add(b.consumed);
  return b.consumed;
}

template <fake_bus fake_cartridge::*bus>
void fake_query(reader_handle* reader, uint8_t reply[2]) {
  count_operation(reader, fake_operation::query, bus_name<bus>());
  reply[0] = (cartridge.*bus).id[0];
  reply[1] = (cartridge.*bus).id[1];
}

template <fake_bus fake_cartridge::*bus>
constexpr bus_ops fake_bus_ops{fake_read<bus>,  fake_write<bus>,   fake_config<bus>,
                               fake_erase<bus>, fake_program<bus>, fake_query<bus>};

}  // namespace

fake_cartridge& fake_reader_cartridge() { return cartridge; }
void fake_reader_reset(uint8_t fill) {
  cartridge = fake_cartridge{};
  cartridge.cpu.bytes.fill(fill);
  cartridge.ppu.bytes.fill(fill);
}

const reader_ops reader_fake = {
    "fake",      fake_open,  fake_close, fake_init, fake_status, fake_vram, fake_bus_ops<&fake_cartridge::cpu>,
    fake_bus_ops<&fake_cartridge::ppu>,
};
