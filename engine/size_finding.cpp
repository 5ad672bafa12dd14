#include "engine/size_finding.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/shared_natives.h"
#include "engine/verified_read.h"
#include "reader/reader_ops.h"

namespace {

// Four spots of a bank must match before it counts as a mirror: banks of one
// game often share their first bytes (vectors, a switching stub).
constexpr int32_t sample_spots = 4;
constexpr int32_t sample_length = 0x100;
// read_until of a ROM that is read whole: no offset reaches it.
constexpr int32_t read_whole = INT32_MAX;

int32_t power_of_two_from(int32_t size) {
  int32_t power = 1;
  while (power < size) power *= 2;
  return power;
}

void skip(dump_request& request, memory_region& region, int32_t length) {
  region.offset += length;
  region.progress.add(length);
  // The writes since the last read selected this skipped bank.
  request.held.writes.clear();
  request.held.holding = true;
}

// True when the bytes about to be read repeat, at sample spots [first, last),
// those `offset - base` bytes before (base: the found size, or the offset
// itself while looking), and are not all one value.
bool samples_repeat(dump_request& request, memory_region& region, int32_t address, int32_t length, int32_t first,
                    int32_t last) {
  const int32_t base = region.found_size > 0 ? region.found_size : region.offset;
  const uint8_t* twin = region.data.data() + region.offset - base;
  const int32_t spot_length = std::min(sample_length, std::max(length / sample_spots, 1));
  std::vector<uint8_t> sample(static_cast<size_t>(spot_length));
  bool varied = false;
  const uint8_t reference = twin[first * (length / sample_spots)];
  for (int32_t spot = first; spot < last; spot++) {
    const int32_t at = spot * (length / sample_spots);
    if (request.verify) {
      unstable_ranges unstable;
      if (!verified_read(request.reader, region.bus, &progress_none, address + at, spot_length, sample.data(),
                         region.offset + at, unstable))
        return false;
    } else {
      region.bus->read(request.reader, &progress_none, address + at, spot_length, sample.data());
    }
    if (std::memcmp(sample.data(), twin + at, sample.size()) != 0) return false;
    varied = varied || std::any_of(sample.begin(), sample.end(), [&](uint8_t b) { return b != reference; });
  }
  // Blank ROM proves nothing: an erased or padded bank repeats any other.
  return varied || region.found_size > 0;
}

}  // namespace

void size_finding_read(dump_request& request, memory_region& region, int32_t address, int32_t length,
                       int32_t unit) {
  const int32_t offset = region.offset;
  const int32_t found = region.found_size;
  // Past the half that is checked, or once it failed the check (the ROM is read again).
  if (found > 0 && (offset >= 2 * found || region.found_wrong)) return skip(request, region, length);
  held_writes_send(request);
  if (found > 0) {
    // Every bank of the half after the found size must repeat its twin; one
    // that does not sends the dump back to read the ROM whole.
    const int32_t spot = (offset - found) / std::max(length, 1) % sample_spots;
    region.found_wrong = !samples_repeat(request, region, address, length, spot, spot + 1);
    region.offset += length;
    region.progress.add(length);
    return;
  }
  if (offset > 0 && offset == region.read_until && length <= offset &&
      samples_repeat(request, region, address, length, 0, sample_spots)) {
    region.found_size = offset;
    region.offset += length;
    region.progress.add(length);
    return;
  }
  const bool probed = offset > 0 && offset == region.read_until;
  region_transfer(request, region, address, length);
  region.read_until =
      std::max({region.read_until, unit, power_of_two_from(region.offset), probed ? 2 * offset : 0});
}

bool size_finding_undo(dump_request& request, memory_region& region, const char* rom_name) {
  if (!region.found_wrong) return false;
  held_writes_send(request);
  log_printf(request.log, "%s: what seemed to repeat at %d KiB did not; reading all of it\n", rom_name,
             region.found_size / 1024);
  region.read_until = read_whole;
  region.found_size = 0;
  region.found_wrong = false;
  region.offset = 0;
  region.progress.restart();
  return true;
}

void held_writes_send(dump_request& request) {
  held_writes& held = request.held;
  for (const auto& [address, bytes] : held.writes)
    request.cpu.bus->write(request.reader, address, static_cast<int32_t>(bytes.size()), bytes.data());
  held.writes.clear();
  held.unchanged_blocks.clear();
  held.holding = false;
}

void held_or_sent_write(dump_request& request, int32_t address, std::vector<uint8_t> bytes) {
  if (request.held.holding) {
    request.held.writes.emplace_back(address, std::move(bytes));
    return;
  }
  request.cpu.bus->write(request.reader, address, static_cast<int32_t>(bytes.size()), bytes.data());
}

bool held_block_answer(dump_request& request, int32_t address, int32_t length, std::vector<uint8_t>& bytes) {
  held_writes& held = request.held;
  // A held write must reach the cartridge before what the script reads after it.
  if (!held.holding || !held.writes.empty()) {
    held_writes_send(request);
    return false;
  }
  const auto known = held.unchanged_blocks.find({address, length});
  if (known == held.unchanged_blocks.end()) return false;
  bytes = known->second;
  return true;
}

void held_block_keep(dump_request& request, int32_t address, int32_t length, const std::vector<uint8_t>& bytes) {
  if (request.held.holding) request.held.unchanged_blocks[{address, length}] = bytes;
}

void size_finding_settle(dump_request& request, memory_region& region, const char* rom_name) {
  if (region.increase != increase_auto || region.size == 0 || region.read_until == read_whole) return;
  if (region.found_size > 0) {
    region.size = region.found_size;
    region.data.resize(static_cast<size_t>(region.size));
    region.offset = region.size;
  }
  log_printf(request.log, "%s: %d KiB found, reading once\n", rom_name, region.size / 1024);
}
