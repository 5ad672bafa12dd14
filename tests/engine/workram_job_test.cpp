#include "engine/workram_job.h"

#include <gtest/gtest.h>

#include "dump_fixture.h"
#include "tests/support/step_check.h"

namespace {

struct workram : dump_fixture {
  std::string save_path() const { return (dir / "game.sav").string(); }
  void SetUp() override {
    dump_fixture::SetUp();
    request.image_path = save_path();
    request.cpu.increase = 1;
    fake_reader_cartridge().cpu.ram = true;
    for (int a = 0x6000; a < 0x8000; a++) fake_reader_cartridge().cpu.bytes[a] = static_cast<uint8_t>(a * 5 + 1);
  }
  std::vector<uint8_t> cartridge_ram() const {
    const auto& bytes = fake_reader_cartridge().cpu.bytes;
    return {bytes.begin() + 0x6000, bytes.begin() + 0x8000};
  }
  void write_save(const std::vector<uint8_t>& bytes) {
    EXPECT_TRUE(succeeded(file_save(bytes.data(), save_path(), static_cast<int64_t>(bytes.size()))));
  }
  // A core script with the shipped procedure and one test-chosen call.
  void ram_call(const std::string& call) {
    const std::vector<uint8_t> core_bytes = file_load(KORVU_DATA_DIR "/dumpcore.nut");
    const std::string text = "function ram_call(d) { " + call + "; }\n" + std::string(core_bytes.begin(), core_bytes.end());
    const std::string probe = (dir / "probe.nut").string();
    EXPECT_TRUE(
        succeeded(file_save(reinterpret_cast<const uint8_t*>(text.data()), probe, static_cast<int64_t>(text.size()))));
    request.core_script = probe;
    board("ram_call.ae");
  }
};

std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; i++) bytes[i] = static_cast<uint8_t>(i * 13 + seed + i / 256);
  return bytes;
}

TEST_F(workram, read_saves_the_cartridge_ram_exactly) {
  request.kind = job_kind::ram_read;
  board("ram8k.ae");
  ASSERT_TRUE(workram_run(request)) << log.text;
  EXPECT_EQ(request.real_run, run_outcome::succeeded) << log.text;
  EXPECT_EQ(file_load(save_path()), cartridge_ram());
  // The RAM was enabled before and disabled after.
  const auto& writes = fake_reader_cartridge().cpu.writes;
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes.front().second, std::vector<uint8_t>{static_cast<uint8_t>(0x80 | fake_reader_cartridge().cpu.bytes[0xa001])});
}

TEST_F(workram, write_then_read_gives_the_file_back) {
  const auto save = pattern(0x2000, 7);
  write_save(save);
  request.kind = job_kind::ram_write;
  board("ram8k.ae");
  ASSERT_TRUE(workram_run(request)) << log.text;
  EXPECT_EQ(request.real_run, run_outcome::succeeded) << log.text;
  EXPECT_EQ(cartridge_ram(), save);

  // Longer images write their first bytes only, with a note.
  auto longer = pattern(0x3000, 9);
  write_save(longer);
  ASSERT_TRUE(workram_run(request));
  longer.resize(0x2000);
  EXPECT_EQ(cartridge_ram(), longer);
  EXPECT_TRUE(log.has("RAM image is longer than the work RAM")) << log.text;
}

TEST_F(workram, write_that_does_not_stick_stops_at_that_block) {
  write_save(pattern(0x2000, 3));
  fake_reader_cartridge().cpu.ignore_writes_from = 0x7000;
  request.kind = job_kind::ram_write;
  board("ram8k.ae");
  EXPECT_TRUE(workram_run(request));
  EXPECT_EQ(request.real_run, run_outcome::failed);
  EXPECT_TRUE(log.has("memory write failed")) << log.text;
  // The second block was the last transfer: nothing after the failing one.
  EXPECT_EQ(fake_reader_cartridge().cpu.writes.back().first, 0x7000);
}

TEST_F(workram, short_or_missing_images_are_refused_before_the_cartridge_is_touched) {
  struct {
    std::vector<uint8_t> bytes;
    bool exists;
    const char* message;
  } cases[] = {
      {pattern(0x1fff, 1), true, "RAM image is too short: 0x001fff of 0x002000 bytes\n"},
      {{}, true, "RAM image is too short: 0x000000 of 0x002000 bytes\n"},
      {{}, false, "RAM image open error\n"},
  };
  for (const auto& c : cases) {
    fake_reader_reset();
    log.text.clear();
    std::filesystem::remove(save_path());
    if (c.exists) write_save(c.bytes);
    request.kind = job_kind::ram_write;
    board("ram8k.ae");
    EXPECT_FALSE(workram_run(request));
    EXPECT_TRUE(log.has(c.message)) << log.text;
    EXPECT_EQ(fake_reader_cartridge().opened, 0);
  }
}

TEST_F(workram, test_run_ranges) {
  struct {
    const char* call;
    bool passes;
    const char* message;
  } cases[] = {
      {"memory_new(d, 0x2000, 0); cpu_ramrw(d, 0x6000, 0x2000); memory_finalize(d)", true, ""},
      {"memory_new(d, 0x2000, 0); cpu_ramrw(d, 0xc000, 0x2000); memory_finalize(d)", false,
       "address range must be 0x006000 to 0x00dfff"},
      {"memory_new(d, 0x2000, 0); cpu_ramrw(d, 0xbfff, 0x2000); memory_finalize(d)", true, ""},
      {"memory_new(d, 0x2000, 0); cpu_ramrw(d, 0x6000, 0); memory_finalize(d)", false,
       "length range must be 0x000001 to 0x002000"},
      {"memory_new(d, 0x2000, 0x2000); cpu_ramrw(d, 0x6000, 0x2000); memory_finalize(d)", false,
       "ppu_romsize is not connected 0x000000/0x002000\n"},
      {"memory_new(d, 0x2000, 0); cpu_ramrw(d, 0x6000, 0x1000); memory_finalize(d)", false,
       "cpu_romsize is not connected 0x001000/0x002000\n"},
  };
  for (const auto& c : cases) {
    fake_reader_reset();
    log.text.clear();
    ram_call(c.call);
    request.kind = job_kind::ram_read;
    EXPECT_EQ(workram_run(request), c.passes) << c.call << "\n" << log.text;
    EXPECT_TRUE(log.has(c.message)) << c.call << "\n" << log.text;
  }
}

TEST_F(workram, cpu_read_register_needs_no_reader_in_the_test_run) {
  ram_call("if (cpu_read_register(d, 0x8000, 0) != 0) throw \"test run read a bus\"");
  request.kind = job_kind::ram_read;
  // The script fails later (no memory declared), but the read itself answered without a reader.
  workram_run(request);
  EXPECT_FALSE(log.has("test run read a bus")) << log.text;
}

TEST_F(workram, board_without_work_ram_is_told_so) {
  shipped_board("nrom.ad");
  request.kind = job_kind::ram_read;
  EXPECT_FALSE(workram_run(request));
  EXPECT_TRUE(log.has("this board script has no work RAM access")) << log.text;
  EXPECT_FALSE(std::filesystem::exists(save_path()));
}

TEST_F(workram, unwritable_save_fails_the_real_run) {
  request.kind = job_kind::ram_read;
  request.image_path = (dir / "no" / "game.sav").string();
  board("ram8k.ae");
  EXPECT_TRUE(workram_run(request));
  EXPECT_EQ(request.real_run, run_outcome::failed);
  EXPECT_TRUE(log.has("RAM image save error")) << log.text;
}

}  // namespace
