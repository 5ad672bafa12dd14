// Reads that check themselves: every block read twice, a block that differs
// read again until two reads agree. A dirty or badly seated cartridge shows
// as blocks that never do.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/records.h"
#include "reader/reader_ops.h"

// Byte ranges [first, last] of a memory that never read the same twice.
using unstable_ranges = decltype(memory_region::unstable);

constexpr int32_t verify_block = 0x100;
constexpr int verify_retries = 8;

// Fills destination with length bytes at address as two reads agreed on them.
// Blocks that never agreed are added to unstable as offset + their position
// (a memory's offset, so that ranges name the ROM's bytes); false when one did.
// A region given counts the bytes read twice and those whose reads differed.
bool verified_read(reader_handle* reader, const bus_ops* bus, const progress_sink* progress, int32_t address,
                   int32_t length, uint8_t* destination, int32_t offset, unstable_ranges& unstable,
                   memory_region* tally = nullptr);

// A read as the dump asks for it: verified with its verify option, else one
// plain read; false only when a verified block never agreed.
bool read_as_requested(const dump_request& request, const bus_ops* bus, const progress_sink* progress,
                       int32_t address, int32_t length, uint8_t* destination, int32_t offset,
                       unstable_ranges& unstable, memory_region* tally = nullptr);

// Two reads that agree can still both be wrong the same way (a bad address
// line misreads a byte alike each time). From how often the reads of a memory
// differed, this tells whether such a pair has become likely; then the dump
// cannot be trusted although every block agreed. Prints why when it is.
bool agreement_doubtful(const log_sink& log, const memory_region& region);

// One line per range ("Program ROM unstable at 0x01C000-0x01C0FF: ..."); true when there were any.
bool unstable_report(const log_sink& log, const char* name, const unstable_ranges& unstable);
