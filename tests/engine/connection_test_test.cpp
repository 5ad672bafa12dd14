#include "engine/shared_natives.h"

#include <gtest/gtest.h>

#include "capture_log.h"
#include "fake_reader.h"

namespace {

TEST(connection_test, each_bus_must_repeat_itself) {
  struct {
    int cpu_unstable_after, ppu_unstable_after;
    bool passes;
    int cpu_reads, ppu_reads;
  } cases[] = {
      {-1, -1, true, 4, 4},
      {-1, 1, false, 4, 2},
      {3, -1, false, 4, 0},
      {1, 1, false, 2, 0},
  };
  for (const auto& c : cases) {
    fake_reader_reset();
    fake_cartridge& cart = fake_reader_cartridge();
    cart.cpu.unstable_after = c.cpu_unstable_after;
    cart.ppu.unstable_after = c.ppu_unstable_after;
    capture_log log;
    reader_handle* reader = reader_fake.open(nullptr);
    EXPECT_EQ(connection_test(reader, log.sink(), &reader_fake.cpu, &reader_fake.ppu), c.passes);
    reader_fake.close(reader);
    EXPECT_EQ(log.text, c.passes ? "" : "maybe cartridge connection error\n");
    EXPECT_EQ(cart.cpu.reads, c.cpu_reads);
    EXPECT_EQ(cart.ppu.reads, c.ppu_reads);
  }
}

}  // namespace
