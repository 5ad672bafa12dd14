// "Auto" without over-reading: a dump reads each ROM in full until the bytes
// at a power-of-two offset repeat the first ones, and skips the mirrors that
// follow, with the bank switches made for them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/records.h"

// A cpu_read or ppu_read of the real run: with "Auto" the region's size is
// found on the way (no size below `unit` is taken); a read of length 0 is one
// bus cycle that keeps nothing, held like a write while holding.
void rom_read(dump_request& request, memory_region& region, int32_t address, int32_t length, int32_t unit);

// After the board script's dump procedure: true when a bank past the found
// size did not repeat, the region then set to be read again in full.
bool size_finding_undo(dump_request& request, memory_region& region, const char* rom_name);

// Sends the accesses held back past a found size, in order, before the cartridge is read again.
void held_writes_send(dump_request& request);

// A cpu_write of the dump: held back while the reads it switches banks for are
// skipped, when it goes to $8000-$FFFF; any other write sends what is held first.
void held_or_sent_write(dump_request& request, int32_t address, std::vector<uint8_t> bytes);

// A block read of the CPU bus while holding, with nothing held: the cartridge
// answers as it did, so a read made since the last send is answered again.
// False (and the held accesses sent) when it must be read.
bool held_block_answer(dump_request& request, int32_t address, int32_t length, std::vector<uint8_t>& bytes);
void held_block_keep(dump_request& request, int32_t address, int32_t length, const std::vector<uint8_t>& bytes);

// Before saving: the region trimmed to the size found.
void size_finding_settle(memory_region& region);
