#include "image/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(crc32, check_values) {
  struct {
    std::string data;
    uint32_t crc;
  } cases[] = {
      {"123456789", 0xCBF43926u},
      {"a", 0xE8B7BE43u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(32, '\0'), 0x190A55ADu},
  };
  for (const auto& c : cases) EXPECT_EQ(crc32(bytes(c.data), static_cast<int64_t>(c.data.size())), c.crc) << c.data;
}

TEST(crc32, nothing_is_zero_and_update_keeps_previous) {
  EXPECT_EQ(crc32(nullptr, 0), 0u);
  EXPECT_EQ(crc32(bytes("x"), -1), 0u);
  EXPECT_EQ(crc32_update(0x12345678u, bytes("x"), 0), 0x12345678u);
}

TEST(crc32, update_continues_over_splits) {
  const std::string all = "The quick brown fox jumps over the lazy dog";
  for (size_t split = 1; split < all.size(); split += 7) {
    const uint32_t first = crc32(bytes(all), static_cast<int64_t>(split));
    EXPECT_EQ(crc32_update(first, bytes(all) + split, static_cast<int64_t>(all.size() - split)),
              crc32(bytes(all), static_cast<int64_t>(all.size())));
  }
}

}  // namespace
