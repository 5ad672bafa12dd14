// A reader for the flash natives' tests: per bus a 64 KiB memory that
// program blocks write into, every flash call recorded, busy bytes scripted
// poll by poll.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "reader/reader_ops.h"

struct fake_flash_bus {
  std::array<uint8_t, 0x10000> memory;
  int32_t consumed = 256;         // bytes one flash_program takes
  int32_t corrupt_at = -1;        // this address reads back with bit 0 flipped
  int32_t address_mask = 0xffff;  // fewer address lines: a smaller chip whose halves alias
  uint8_t id[2] = {0, 0};         // what flash_query answers
  std::deque<uint8_t> busy;       // busy byte of each status poll; idle once used up
  bool busy_for_ever = false;
  bool takes_nothing = false;  // program blocks change no byte
  int reads = 0;
  int configs = 0;
  int erases = 0;
  std::vector<int32_t> programs;  // addresses
  std::vector<bool> skip_blank;
  fake_flash_bus() { memory.fill(0xff); }
};

struct fake_flash {
  fake_flash_bus cpu;
  fake_flash_bus ppu;
  uint8_t vram = 0;
  int status_polls = 0;
  int opened = 0;
  int closed = 0;
  const char* status_error = nullptr;  // raised by every status poll
};

fake_flash& fake_flash_state();
void fake_flash_reset();
extern const reader_ops reader_fake_flash;
