#include "engine/verified_read.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "capture_log.h"

namespace {

// A bus of known bytes whose nth read (counted from 0) of chosen addresses
// goes wrong, each wrong read differently.
struct noisy_bus {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(0x10000);
  std::map<int32_t, std::set<int>> wrong_reads;  // address -> read numbers that go wrong
  std::map<int32_t, int> reads;
  noisy_bus() {
    for (size_t a = 0; a < bytes.size(); a++) bytes[a] = uint8_t(a * 13 + (a >> 8));
  }
};

noisy_bus* current = nullptr;

void noisy_read(reader_handle*, const progress_sink*, int32_t address, int32_t length, uint8_t* destination) {
  for (int32_t i = 0; i < length; i++) {
    const int32_t at = address + i;
    const int read = current->reads[at]++;
    destination[i] = current->bytes[size_t(at)] ^ (current->wrong_reads[at].count(read) ? read + 1 : 0);
  }
}

const bus_ops noisy_ops = {noisy_read, nullptr, nullptr, nullptr, nullptr, nullptr};

struct verified : ::testing::Test {
  noisy_bus bus;
  unstable_ranges unstable;
  std::vector<uint8_t> out = std::vector<uint8_t>(0x1000);
  void SetUp() override { current = &bus; }
  bool read(int32_t address, int32_t length, int32_t offset) {
    return verified_read(nullptr, &noisy_ops, &progress_none, address, length, out.data(), offset, unstable);
  }
  bool true_bytes(int32_t address, int32_t length) const {
    return std::equal(out.begin(), out.begin() + length, bus.bytes.begin() + address);
  }
};

TEST_F(verified, agreeing_reads_are_kept_and_a_misread_is_read_again) {
  struct {
    const char* what;
    std::set<int> wrong;  // read numbers of one byte that go wrong
  } cases[] = {
      {"no noise", {}},
      {"first read wrong", {0}},
      {"second read wrong", {1}},
      {"wrong until the last retry", {0, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    bus.reads.clear();
    bus.wrong_reads = {{0x8123, c.wrong}};
    unstable.clear();
    EXPECT_TRUE(read(0x8000, 0x400, 0)) << c.what;
    EXPECT_TRUE(true_bytes(0x8000, 0x400)) << c.what;
    EXPECT_TRUE(unstable.empty()) << c.what;
    // Only the block that differed is read again.
    EXPECT_EQ(bus.reads[0x8000], 2) << c.what;
  }
}

TEST_F(verified, blocks_that_never_agree_are_named_by_their_offsets_and_merged) {
  for (int32_t at : {0x8100, 0x8250, 0x8300, 0x8500})
    for (int n = 0; n < 2 + verify_retries; n++) bus.wrong_reads[at].insert(n);
  EXPECT_FALSE(read(0x8000, 0x600, 0x1C000));
  EXPECT_EQ(unstable, (unstable_ranges{{0x1C100, 0x1C3FF}, {0x1C500, 0x1C5FF}}));
  // The blocks that agreed are still right.
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 0x100, bus.bytes.begin() + 0x8000));
  EXPECT_TRUE(std::equal(out.begin() + 0x400, out.begin() + 0x500, bus.bytes.begin() + 0x8400));
}

TEST_F(verified, unstable_ranges_report) {
  capture_log log;
  unstable = {{0x1C000, 0x1C0FF}, {0x1C200, 0x1C3FF}};
  EXPECT_TRUE(unstable_report(log.sink(), "Program", unstable));
  EXPECT_EQ(log.text,
            "Program ROM unstable at 0x01C000-0x01C0FF: clean the contacts and seat the cartridge\n"
            "Program ROM unstable at 0x01C200-0x01C3FF: clean the contacts and seat the cartridge\n");
  log.text.clear();
  EXPECT_FALSE(unstable_report(log.sink(), "Program", {}));
  EXPECT_EQ(log.text, "");
}

}  // namespace
