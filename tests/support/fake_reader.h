// A reader for engine and flash tests: two 64 KiB buses of chosen bytes, every
// write and flash call recorded, and faults on demand (an operation that
// raises, a bus whose bytes change, a chip that stays busy).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "reader/reader_ops.h"

struct fake_bus {
  std::array<uint8_t, 0x10000> bytes{};  // what reads return
  // Reads
  int32_t address_mask = 0xffff;  // fewer address lines: a smaller chip whose halves alias
  int32_t corrupt_at = -1;        // this address reads back with bit 0 flipped
  int unstable_after = -1;        // reads after this many return changed bytes
  // Writes
  bool ram = false;                      // keeps what is written, as character RAM does
  int32_t ignore_writes_from = 0x10000;  // a RAM whose upper part does not take writes
  // Flash
  int32_t consumed = 256;     // bytes one flash_program takes
  bool takes_nothing = false;  // program blocks change no byte
  uint8_t id[2] = {0, 0};     // what flash_query answers
  std::deque<uint8_t> busy;   // busy byte of each status poll; idle once used up
  bool busy_for_ever = false;

  // What the job did
  int reads = 0;
  int configs = 0;
  int erases = 0;
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> writes;
  std::vector<int32_t> programs;  // addresses
  std::vector<bool> skip_blank;
};

enum class fake_operation { init, status, vram, read, write, config, erase, program, query };

struct fake_cartridge {
  fake_bus cpu;
  fake_bus ppu;
  uint8_t vram = 0;
  int fail_at = -1;                           // the operation with this index raises a reader error
  std::optional<fake_operation> fail_every;  // every operation of this kind raises one
  std::string error_text = "fake transfer failed";
  int operations = 0;
  // Every open, close and operation in order ("open", "cpu read", "status"),
  // among which a test may put steps of its own.
  std::vector<std::string> steps;
  int status_polls = 0;
  int opened = 0;
  int closed = 0;
};

// The one cartridge the fake reader table talks to.
fake_cartridge& fake_reader_cartridge();
// A fresh cartridge whose buses read `fill` everywhere (0xff: erased flash).
void fake_reader_reset(uint8_t fill = 0x00);
extern const reader_ops reader_fake;
