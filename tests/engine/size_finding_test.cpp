// "Auto" takes a mirror only when it is one: ROMs whose later banks look like
// the first ones, or are blank, are still dumped whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/dump_job.h"
#include "reader/reader_ops.h"

#include "tests/sim/rom_fill.h"
#include "tests/sim/sim_dump.h"

namespace {

constexpr size_t KiB = 1024;

struct look_alike {
  const char* what;
  size_t copied_from, copied_to, copied_length;  // copies within the PRG ROM
  size_t blank_from, blank_length;               // 0xFF
  size_t altered_from, altered_length;           // inverted, after the copy
  const char* log_line;                           // expected in the log
};

const look_alike cases[] = {
    {"bank 16 repeats bank 0", 0, 128 * KiB, 8 * KiB, 0, 0, 0, 0,
     "Program ROM: what seemed to repeat at 128 KiB did not; reading all of it\n"},
    {"banks 16-17 repeat banks 0-1", 0, 128 * KiB, 16 * KiB, 0, 0, 0, 0,
     "Program ROM: what seemed to repeat at 128 KiB did not; reading all of it\n"},
    {"the upper half repeats the lower but for bank 27", 0, 128 * KiB, 128 * KiB, 0, 0, 216 * KiB, 8 * KiB,
     "Program ROM: what seemed to repeat at 128 KiB did not; reading all of it\n"},
    {"the upper half repeats the lower but for its last bank", 0, 128 * KiB, 128 * KiB, 0, 0, 248 * KiB, 8 * KiB,
     "Program ROM: what seemed to repeat at 128 KiB did not; reading all of it\n"},
    {"the first 256 bytes of bank 16 repeat bank 0", 0, 128 * KiB, 256, 0, 0, 0, 0, "Program ROM: 256 KiB found"},
    {"the upper half is blank", 0, 0, 0, 128 * KiB, 128 * KiB, 0, 0, "Program ROM: 256 KiB found"},
    {"bank 8 is blank", 0, 0, 0, 64 * KiB, 8 * KiB, 0, 0, "Program ROM: 256 KiB found"},
};

TEST(size_finding, look_alike_banks_are_read_whole) {
  for (const look_alike& c : cases) {
    SCOPED_TRACE(c.what);
    cartridge_config config;
    config.mapper = 4;
    config.prg = rom_fill(256 * KiB, 3);
    config.chr = rom_fill(128 * KiB, 4);
    std::copy_n(config.prg.begin() + long(c.copied_from), c.copied_length, config.prg.begin() + long(c.copied_to));
    std::fill_n(config.prg.begin() + long(c.blank_from), c.blank_length, 0xff);
    std::for_each_n(config.prg.begin() + long(c.altered_from), c.altered_length, [](uint8_t& b) { b ^= 0xff; });
    const std::vector<uint8_t> prg = config.prg;
    sim_install(std::move(config));
    const sim_dump_outcome outcome = sim_dump("mmc3.ad", increase_auto, increase_auto);
    ASSERT_EQ(outcome.real_run, run_outcome::succeeded) << outcome.log << outcome.raised;
    EXPECT_TRUE(outcome.image.program_rom.data == prg) << outcome.log;
    EXPECT_EQ(outcome.image.character_rom.data.size(), 128 * KiB);
    EXPECT_NE(outcome.log.find(c.log_line), std::string::npos) << outcome.log;
  }
  usb_transport_select(nullptr);
}

// Past a found size only writes at $8000-$FFFF are dropped with the banks
// they select; a write to the work RAM reaches it for every bank.
TEST(size_finding, writes_below_the_rom_are_never_dropped) {
  cartridge_config config;
  config.mapper = 2;
  config.prg = rom_fill(64 * KiB, 5);
  config.work_ram_size = 0x2000;
  const std::vector<uint8_t> prg = config.prg;
  const std::shared_ptr<sim_device> device = sim_install(std::move(config));
  const sim_dump_outcome outcome = sim_dump(KORVU_TEST_DIR "/engine/fixtures/uxrom_counts_banks_in_work_ram.ad");
  ASSERT_EQ(outcome.real_run, run_outcome::succeeded) << outcome.log << outcome.raised;
  EXPECT_TRUE(outcome.image.program_rom.data == prg) << outcome.log;
  EXPECT_NE(outcome.log.find("Program ROM: 64 KiB found, reading once\n"), std::string::npos) << outcome.log;
  const std::vector<uint8_t>& ram = device->reader->cart().work_ram();
  for (int bank = 0; bank < 16; bank++) EXPECT_EQ(ram[size_t(bank)], bank) << "bank " << bank;
  usb_transport_select(nullptr);
}

// Each line of the log with the reader's request count when it was printed.
struct timed_log {
  const sim_device* device;
  std::vector<std::pair<std::string, int>> lines;
  static void vprint(void* self, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    auto& log = *static_cast<timed_log*>(self);
    log.lines.emplace_back(text, log.device->requests);
  }
  static void print(void* self, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprint(self, format, args);
    va_end(args);
  }
  int printed_at(const std::string& line) const {
    for (const auto& [text, at] : lines)
      if (text == line) return at;
    return -1;
  }
};

// The found size is told before the rest is read: the half after it is still
// to be checked, bank by bank, when the line appears.
TEST(size_finding, found_size_is_told_before_reading_on) {
  cartridge_config config;
  config.mapper = 4;
  config.prg = rom_fill(128 * KiB, 6);
  config.chr = rom_fill(128 * KiB, 7);
  const std::shared_ptr<sim_device> device = sim_install(std::move(config));
  timed_log log{device.get(), {}};
  dump_request request;
  request.script_path = KORVU_DATA_DIR "/mmc3.ad";
  request.image_path = sim_temp_path("told.nes");
  request.core_script = KORVU_DATA_DIR "/dumpcore.nut";
  job_use_reader(request, &reader_usb);
  request.cpu.increase = increase_auto;
  request.ppu.increase = increase_auto;
  request.log = {&log, timed_log::print, timed_log::vprint};
  ASSERT_TRUE(dump_run(request));
  ASSERT_EQ(request.real_run, run_outcome::succeeded);
  const int program = log.printed_at("Program ROM: 128 KiB found, reading once\n");
  const int character = log.printed_at("Character ROM: 128 KiB found, reading once\n");
  // Of the 16 banks of each half after a found size, the 15 after the one
  // that repeated are still to be checked, a bank switch and a sample each.
  constexpr int checks = 2 * 15;
  ASSERT_GE(program, 0);
  ASSERT_GE(character, program);
  EXPECT_GE(device->requests - character, checks);
  EXPECT_GE(character - program, checks + int(128 * KiB / 256));
  std::remove(request.image_path.c_str());
  usb_transport_select(nullptr);
}

}  // namespace
