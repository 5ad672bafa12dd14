#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "capture_log.h"
#include "reader/reader_ops.h"

namespace {

struct gauge_steps {
  std::vector<int32_t> steps;
  progress_sink sink() {
    progress_sink p = progress_none;
    p.gauge = this;
    p.add_value = [](void* gauge, void*, int32_t delta) { static_cast<gauge_steps*>(gauge)->steps.push_back(delta); };
    return p;
  }
};

TEST(dummy_reader, reads_blocks_of_0x02_then_the_rest_of_0x21) {
  struct {
    int32_t length;
    std::vector<int32_t> steps;
    int blocks;
  } cases[] = {{1024, {512, 512}, 2}, {600, {512, 88}, 1}, {16, {16}, 0}, {0, {}, 0}};
  reader_handle* reader = reader_dummy.open(nullptr);
  for (const auto& c : cases) {
    std::vector<uint8_t> buffer(static_cast<size_t>(c.length) + 1, 0xEE);
    gauge_steps gauge;
    const progress_sink sink = gauge.sink();
    const auto start = std::chrono::steady_clock::now();
    reader_dummy.ppu.read(reader, &sink, 0x8000, c.length, buffer.data());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(gauge.steps, c.steps);
    for (int32_t i = 0; i < c.length; i++) ASSERT_EQ(buffer[i], i < c.blocks * 512 ? 0x02 : 0x21) << i;
    EXPECT_EQ(buffer[c.length], 0xEE);
    EXPECT_GE(elapsed, std::chrono::milliseconds(10 * c.blocks));
  }
  reader_dummy.close(reader);
}

TEST(dummy_reader, short_cpu_writes_are_echoed) {
  capture_log log;
  const log_sink sink = log.sink();
  reader_handle* reader = reader_dummy.open(&sink);
  const uint8_t three[] = {0x80, 0x00, 0x1F};
  reader_dummy.cpu.write(reader, 0x8000, 3, three);
  EXPECT_EQ(log.text, " cpu_write $8000 <- $80\n cpu_write $8001 <- $00\n cpu_write $8002 <- $1f\n");
  log.text.clear();
  const uint8_t nine[9] = {};
  reader_dummy.cpu.write(reader, 0x8000, 9, nine);
  reader_dummy.ppu.write(reader, 0x0000, 3, three);
  EXPECT_EQ(log.text, "");
  reader_dummy.close(reader);
}

TEST(dummy_reader, flash_operations_answer_idle) {
  reader_handle* reader = reader_dummy.open(nullptr);
  uint8_t busy[2] = {9, 9};
  reader_dummy.flash_status(reader, busy);
  EXPECT_EQ(busy[0] + busy[1], 0);
  gauge_steps gauge;
  const progress_sink sink = gauge.sink();
  EXPECT_EQ(reader_dummy.cpu.flash_program(reader, &sink, 0x8000, 100, nullptr, false, true), 512);
  EXPECT_EQ(gauge.steps, (std::vector<int32_t>{512}));
  EXPECT_EQ(reader_dummy.vram_connection(reader), 0);
  reader_dummy.close(reader);
}

}  // namespace
