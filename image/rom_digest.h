// CRC-32 and SHA-1 of an image's ROMs and of its whole ROM data (header
// excluded), the keys that cartridge databases and DATs use.
#pragma once

#include <cstdint>

#include "base/log_sink.h"
#include "image/ines.h"
#include "image/sha1.h"

struct rom_digest {
  uint32_t crc = 0;
  sha1_digest sha1{};
};

struct rom_digests {
  rom_digest program;
  rom_digest character;
  rom_digest whole;  // program ROM followed by character ROM
};

rom_digests rom_digests_of(const rom_image& image);
// The report of a dump: each ROM's size and CRC (or "RAM"), then the SHA-1s.
void rom_digests_report(const log_sink& log, const rom_image& image, const rom_digests& digests);
