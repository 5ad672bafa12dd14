// A virtual flash cartridge described by a small text file ("*.cart"): its
// board, its flash chips and the files that hold their contents.
//
//   # comment                a line that starts with '#'
//   mapper = 4                 board: an emulated mapper number (0, 4, 30 ...)
//   mirroring = vertical       hardwired nametable mirroring: vertical or horizontal
//   prg.chip = AM29F040        the program flash, a chip name the virtual reader knows
//   prg.file = game.prg        its contents, beside the .cart file; missing = erased
//   prg.stuck = 0x001234 3 1   a bit that keeps a value: chip address, bit, value
//   chr.chip = SST39SF020A     the character flash; without it the board has CHR RAM
//   chr.file = game.chr
//   chr_ram = 0x8000           CHR RAM bytes of a board without character flash
//   time_scale = 1             1 = the chips' datasheet times, 0 = instant
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/job_error.h"
#include "sim/cartridge.h"
#include "sim/flash/flash_chip.h"
#include "sim/virtual_reader.h"

struct flash_cart_chip {
  std::string model;
  std::string file;  // relative to the .cart file's folder
  std::vector<stuck_bit> stuck;
};

struct flash_cart {
  int mapper = 0;
  mirroring wiring = mirroring::vertical;
  std::optional<flash_cart_chip> prg;
  std::optional<flash_cart_chip> chr;
  size_t chr_ram = 0x2000;
  double time_scale = 1.0;
};

// A failure gives the reason (with the line number).
[[nodiscard]] step_result flash_cart_read(const std::string& path, flash_cart& out);
// Fails unless the cartridge is one the virtual reader can make.
[[nodiscard]] step_result flash_cart_check(const flash_cart& cart);
// Written to a temporary file and renamed into place.
[[nodiscard]] step_result flash_cart_write(const std::string& path, const flash_cart& cart);
// The .cart file and erased chip files beside it (named after it). Refuses
// existing files unless `replace`; leaves no file behind when it fails.
[[nodiscard]] step_result flash_cart_new(const std::string& path, flash_cart cart, bool replace = true);

// The virtual reader holding the cartridge; the chips' contents are written
// back (temporary file and rename) by `save`.
struct flash_cart_reader {
  std::shared_ptr<virtual_reader> reader;
  flash_chip* prg = nullptr;
  flash_chip* chr = nullptr;
  std::string prg_path;
  std::string chr_path;  // empty without character flash
  [[nodiscard]] step_result save();
};
[[nodiscard]] step_result flash_cart_open(const std::string& path, flash_cart_reader& out);

// Selects a USB bus with that reader for this process; the contents are saved whenever the driver closes it.
[[nodiscard]] step_result flash_cart_install(const std::string& path, int latency_ms);
