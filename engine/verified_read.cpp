#include "engine/verified_read.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads one block again until a read equals an earlier one; false when none does.
bool block_settle(reader_handle* reader, const bus_ops* bus, int32_t address, int32_t length, uint8_t* destination,
                  const uint8_t* second) {
  std::vector<std::vector<uint8_t>> seen = {{destination, destination + length}, {second, second + length}};
  std::vector<uint8_t> again(static_cast<size_t>(length));
  for (int retry = 0; retry < verify_retries; retry++) {
    bus->read(reader, &progress_none, address, length, again.data());
    if (std::find(seen.begin(), seen.end(), again) != seen.end()) {
      std::copy(again.begin(), again.end(), destination);
      return true;
    }
    seen.push_back(again);
  }
  return false;
}

void unstable_add(unstable_ranges& unstable, int32_t first, int32_t last) {
  if (!unstable.empty() && unstable.back().second + 1 == first)
    unstable.back().second = last;
  else
    unstable.emplace_back(first, last);
}

}  // namespace

bool verified_read(reader_handle* reader, const bus_ops* bus, const progress_sink* progress, int32_t address,
                   int32_t length, uint8_t* destination, int32_t offset, unstable_ranges& unstable,
                   memory_region* tally) {
  bus->read(reader, progress, address, length, destination);
  std::vector<uint8_t> second(static_cast<size_t>(length));
  bus->read(reader, &progress_none, address, length, second.data());
  bool stable = true;
  for (int32_t at = 0; at < length; at += verify_block) {
    const int32_t size = std::min(verify_block, length - at);
    if (std::memcmp(destination + at, second.data() + at, static_cast<size_t>(size)) == 0) continue;
    if (tally) {
      for (int32_t i = at; i < at + size; i++) tally->verify_differed += destination[i] != second[i];
    }
    if (block_settle(reader, bus, address + at, size, destination + at, second.data() + at)) continue;
    unstable_add(unstable, offset + at, offset + at + size - 1);
    stable = false;
  }
  if (tally) tally->verify_compared += length;
  return stable;
}

bool read_as_requested(const dump_request& request, const bus_ops* bus, const progress_sink* progress,
                       int32_t address, int32_t length, uint8_t* destination, int32_t offset,
                       unstable_ranges& unstable, memory_region* tally) {
  if (request.verify)
    return verified_read(request.reader, bus, progress, address, length, destination, offset, unstable, tally);
  bus->read(request.reader, progress, address, length, destination);
  return true;
}

bool agreement_doubtful(const log_sink& log, const memory_region& region) {
  // A byte's two reads differ with about twice the chance r of one bad read,
  // and are both bad alike with at most r * r: over n bytes, differed^2 / 4n
  // pairs are expected. One in a thousand dumps is the most we accept.
  constexpr double accepted_pairs = 0.001;
  if (region.verify_differed == 0) return false;
  const double differed = static_cast<double>(region.verify_differed);
  if (differed * differed / (4.0 * static_cast<double>(region.verify_compared)) <= accepted_pairs) return false;
  log_printf(log,
             "%s ROM read unreliably: %d of %d bytes read differently twice, so a byte may also have read wrong "
             "twice alike: clean the contacts and seat the cartridge\n",
             region.name, static_cast<int32_t>(region.verify_differed), static_cast<int32_t>(region.verify_compared));
  return true;
}

bool unstable_report(const log_sink& log, const char* name, const unstable_ranges& unstable) {
  constexpr size_t shown = 8;  // a cartridge that is not seated at all would fill the log
  for (size_t i = 0; i < std::min(shown, unstable.size()); i++)
    log_printf(log, "%s ROM unstable at 0x%06X-0x%06X: clean the contacts and seat the cartridge\n", name,
               unstable[i].first, unstable[i].second);
  if (unstable.size() > shown)
    log_printf(log, "%s ROM unstable at %d more places\n", name, static_cast<int32_t>(unstable.size() - shown));
  return !unstable.empty();
}
