// The table of emulated mappers, by iNES mapper number; its rows are in
// sim/mappers/mappers.h.
#pragma once

#include <cstddef>
#include <memory>

#include "sim/cartridge.h"

using cartridge_maker = std::unique_ptr<cartridge> (*)(cartridge_config config);

struct mapper_entry {
  int number;
  const char* boards;
  size_t work_ram_size = 0;  // RAM the board family has at $6000 even without a battery
  cartridge_maker make;
};

const mapper_entry* mapper_find(int number);

// Null for an unknown mapper or a PRG/CHR size no board can have.
std::unique_ptr<cartridge> cartridge_make(cartridge_config config);
