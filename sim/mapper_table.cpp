#include "sim/mapper_table.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "sim/mappers/mappers.h"

namespace {

#define MAPPER_TABLE_ROW(maker, ...) {__VA_ARGS__, .make = maker},
constexpr mapper_entry mappers[] = {EMULATED_MAPPERS(MAPPER_TABLE_ROW)};
#undef MAPPER_TABLE_ROW

// mapper_find takes the first row of a number: a second one would never be made.
static_assert(std::ranges::adjacent_find(mappers, std::greater_equal{}, &mapper_entry::number) == std::end(mappers),
              "mapper rows go in ascending number order, one row a number");

}  // namespace

const mapper_entry* mapper_find(int number) {
  const auto found = std::find_if(std::begin(mappers), std::end(mappers),
                                  [number](const mapper_entry& entry) { return entry.number == number; });
  return found == std::end(mappers) ? nullptr : found;
}

std::unique_ptr<cartridge> cartridge_make(cartridge_config config) {
  const mapper_entry* entry = mapper_find(config.mapper);
  const bool sizes_fit = !config.prg.empty() && config.prg.size() % 0x2000 == 0 && config.chr.size() % 0x2000 == 0 &&
                         config.chr_ram_size % 0x2000 == 0 && config.work_ram_size % 0x80 == 0;
  if (!entry || !sizes_fit) return nullptr;
  return entry->make(std::move(config));
}
