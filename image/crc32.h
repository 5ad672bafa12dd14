// CRC-32 of IEEE 802.3 (reflected 0xEDB88320), the key of reports and the cartridge database.
#pragma once

#include <cstdint>

uint32_t crc32(const uint8_t* data, int64_t length);
// The CRC of the earlier bytes followed by these.
uint32_t crc32_update(uint32_t previous, const uint8_t* data, int64_t length);
