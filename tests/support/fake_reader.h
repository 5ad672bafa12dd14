// A reader for engine tests: two 64 KiB buses of chosen bytes, every write
// recorded, and faults on demand (a failing operation, a bus whose bytes change).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/reader_ops.h"

struct fake_bus {
  std::array<uint8_t, 0x10000> bytes{};
  int unstable_after = -1;  // reads after this many return changed bytes
  int reads = 0;
  bool ram = false;             // keeps what is written, as character RAM does
  int32_t ignore_writes_from = 0x10000;  // a RAM whose upper part does not take writes
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> writes;
};

struct fake_cartridge {
  fake_bus cpu;
  fake_bus ppu;
  uint8_t vram = 0;
  int fail_at = -1;        // the operation with this index raises a reader error
  int operations = 0;
  int opened = 0;
  int closed = 0;
  std::string error_text = "fake transfer failed";
};

// The one cartridge the fake reader table talks to.
fake_cartridge& fake_reader_cartridge();
void fake_reader_reset();
extern const reader_ops reader_fake;
