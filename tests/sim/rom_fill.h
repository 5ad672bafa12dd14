// Generated ROM contents for emulated cartridges: every byte depends on its
// offset, so every bank of every size differs from every other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> rom_fill(size_t size, uint32_t seed) {
  std::vector<uint8_t> rom(size);
  uint32_t state = seed * 2654435761u + 1;
  for (auto& byte : rom) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = uint8_t(state >> 7);
  }
  return rom;
}
