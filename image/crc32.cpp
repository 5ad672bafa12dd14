#include "image/crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> make_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t c = n;
    for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr auto table = make_table();

}  // namespace

uint32_t crc32_update(uint32_t previous, const uint8_t* data, int64_t length) {
  if (length < 1) return previous;
  uint32_t c = previous ^ 0xFFFFFFFFu;
  for (int64_t i = 0; i < length; i++) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t crc32(const uint8_t* data, int64_t length) {
  if (length < 1) return 0;
  return crc32_update(0, data, length);
}
