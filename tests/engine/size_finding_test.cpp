// "Auto" takes a mirror only when it is one: ROMs whose later banks look like
// the first ones, or are blank, are still dumped whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/sim/rom_fill.h"
#include "tests/sim/sim_dump.h"

namespace {

constexpr size_t KiB = 1024;

struct look_alike {
  const char* what;
  size_t copied_from, copied_to, copied_length;  // copies within the PRG ROM
  size_t blank_from, blank_length;               // 0xFF
  const char* log_line;                           // expected in the log
};

const look_alike cases[] = {
    {"bank 16 repeats bank 0", 0, 128 * KiB, 8 * KiB, 0, 0,
     "Program ROM: what seemed to repeat at 128 KiB did not; reading all of it\n"},
    {"banks 16-17 repeat banks 0-1", 0, 128 * KiB, 16 * KiB, 0, 0,
     "Program ROM: what seemed to repeat at 128 KiB did not; reading all of it\n"},
    {"the first 256 bytes of bank 16 repeat bank 0", 0, 128 * KiB, 256, 0, 0, "Program ROM: 256 KiB found"},
    {"the upper half is blank", 0, 0, 0, 128 * KiB, 128 * KiB, "Program ROM: 256 KiB found"},
    {"bank 8 is blank", 0, 0, 0, 64 * KiB, 8 * KiB, "Program ROM: 256 KiB found"},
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

}  // namespace
