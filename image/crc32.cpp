#include "image/crc32.h"

#include <array>
#include <cstddef>

namespace {

// Eight tables, so that eight bytes are folded in per step (slicing-by-8).
using crc_tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr crc_tables make_tables() {
  crc_tables tables{};
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t c = n;
    for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; n++)
    for (std::size_t t = 1; t < 8; t++) tables[t][n] = (tables[t - 1][n] >> 8) ^ tables[0][tables[t - 1][n] & 0xFF];
  return tables;
}

constexpr crc_tables tables = make_tables();

}  // namespace

uint32_t crc32_update(uint32_t previous, const uint8_t* data, int64_t length) {
  if (length < 1) return previous;
  uint32_t c = previous ^ 0xFFFFFFFFu;
  for (; length >= 8; data += 8, length -= 8) {
    const uint32_t low = c ^ (uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                              uint32_t{data[3]} << 24);
    c = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^ tables[4][low >> 24] ^
        tables[3][data[4]] ^ tables[2][data[5]] ^ tables[1][data[6]] ^ tables[0][data[7]];
  }
  for (; length > 0; data++, length--) c = tables[0][(c ^ *data) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t crc32(const uint8_t* data, int64_t length) {
  if (length < 1) return 0;
  return crc32_update(0, data, length);
}
