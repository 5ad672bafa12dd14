// DATs in the logiqx XML format that ROM managers use: one <game> (or
// <machine>) per title, each with <rom> entries carrying size, crc and sha1.
// Kept out of korvu_core with the cartridge database: wxWidgets reads the XML.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/log_sink.h"
#include "image/rom_digest.h"

struct dat_entry {
  std::string game;
  int64_t size = -1;  // -1 when the entry gives none
  bool has_crc = false;
  uint32_t crc = 0;
  std::string sha1;  // lower case; empty when the entry gives none
};

struct dat_file {
  std::vector<dat_entry> entries;
  bool headered = false;  // entries' hashes and sizes include a 16-byte iNES header
};

// Null, with the reason, when the file does not parse or holds no ROM entry.
std::unique_ptr<dat_file> dat_load(const std::string& path, std::string& reason);
// The entry whose SHA-1 is the ROM data's, else the one whose CRC-32 is; null for none.
const dat_entry* dat_find(const dat_file& dat, const rom_digest& whole);
// Prints the entry's name, or "not in the DAT", with a note for a headered DAT.
void dat_lookup(const dat_file& dat, const rom_digest& whole, const log_sink& log);
