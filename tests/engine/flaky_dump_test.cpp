// Dumps over bad contacts: with --verify no dump is saved wrong; without it
// the noise reaches the image.
#include <gtest/gtest.h>

#include <filesystem>

#include "capture_log.h"
#include "engine/dump_job.h"
#include "reader/reader_ops.h"
#include "sim/flaky_contact.h"
#include "tests/sim/rom_fill.h"
#include "tests/sim/sim_dump.h"

namespace {

constexpr size_t KiB = 1024;

struct flaky_board {
  const char* script;
  int mapper;
  size_t prg, chr;
};

// A discrete latch (UxROM: its writes look for a matching ROM byte) and two mappers.
const flaky_board boards[] = {
    {"nrom.ad", 0, 32 * KiB, 8 * KiB},
    {"uxrom.ad", 2, 128 * KiB, 0},
    {"mmc3.ad", 4, 128 * KiB, 128 * KiB},
};

struct flaky_outcome {
  run_outcome real_run = run_outcome::not_run;
  bool exact = false;  // the saved image holds the cartridge's ROMs
  std::string log;
};

flaky_outcome flaky_dump(const flaky_board& board, const flaky_setting& contact, bool verify) {
  cartridge_config config;
  config.mapper = board.mapper;
  config.prg = rom_fill(board.prg, uint32_t(contact.seed));
  config.chr = rom_fill(board.chr, uint32_t(contact.seed) + 7);
  config.seed = contact.seed;
  const std::vector<uint8_t> prg = config.prg, chr = config.chr;
  sim_install(std::move(config))->reader->contact_set(contact);

  capture_log log;
  dump_request request;
  request.script_path = std::string(KORVU_DATA_DIR) + "/" + board.script;
  request.image_path = sim_temp_path("flaky.nes");
  request.core_script = std::string(KORVU_DATA_DIR) + "/dumpcore.nut";
  job_use_reader(request, &reader_usb);
  request.cpu.increase = increase_auto;
  request.log = log.sink();
  request.verify = verify;
  dump_run(request);

  flaky_outcome outcome{request.real_run, false, log.text};
  rom_image image;
  capture_log load_log;
  if (std::filesystem::exists(request.image_path) && ines_load(load_log.sink(), request.image_path, image))
    outcome.exact = image.program_rom.data == prg && image.character_rom.data == chr;
  std::filesystem::remove(request.image_path);
  return outcome;
}

// Two reads that go wrong the same way at the same byte look like a right one:
// with one bad line that happens about rate * rate times per byte read, so the
// rate here keeps it unlikely over these dumps while every dump still sees
// dozens of bad reads.
constexpr double rate = 0.00003;

TEST(flaky_dump, verified_dumps_are_exact_or_not_saved) {
  const flaky_setting contacts[] = {
      {rate, false, -1, 0},   // any data bit
      {rate, false, 6, 0},    // D6
      {rate, true, 5, 0},     // A5
      {rate, true, 14, 0},    // A14: on the CPU bus only
      {0.002, false, -1, 0},  // so many that blocks never settle
      {0.002, true, 3, 0},    // A3: often enough that two reads go wrong alike somewhere
  };
  int exact = 0;
  int named = 0;  // failures that name the ROM and its offsets
  for (const flaky_board& board : boards) {
    for (flaky_setting contact : contacts) {
      for (uint64_t seed = 1; seed <= 3; seed++) {
        contact.seed = seed;
        const flaky_outcome outcome = flaky_dump(board, contact, true);
        const std::string which = std::string(board.script) + " line " + std::to_string(contact.line) + " seed " +
                                  std::to_string(seed) + "\n" + outcome.log;
        if (outcome.real_run == run_outcome::succeeded) {
          EXPECT_TRUE(outcome.exact) << which;
          exact += outcome.exact;
        } else {
          named += outcome.log.find(" ROM unstable at 0x") != std::string::npos;
          EXPECT_TRUE(outcome.log.find("unstable") != std::string::npos ||
                      outcome.log.find("read unreliably") != std::string::npos ||
                      outcome.log.find("maybe cartridge connection error") != std::string::npos)
              << which;
        }
      }
    }
  }
  EXPECT_GT(exact, 0) << "a few bad reads are read again, not given up on";
  EXPECT_GT(named, 0);
}

TEST(flaky_dump, unverified_noise_shows_in_the_image) {
  int wrong = 0;
  for (const flaky_board& board : boards) {
    for (uint64_t seed = 1; seed <= 3; seed++) {
      const flaky_outcome outcome = flaky_dump(board, {rate, false, -1, seed}, false);
      if (outcome.real_run == run_outcome::succeeded) wrong += !outcome.exact;
    }
  }
  EXPECT_GT(wrong, 0);
}

TEST(flaky_dump, contact_settings_parse) {
  struct {
    const char* text;
    bool valid;
    double rate;
    bool address_line;
    int line;
  } cases[] = {
      {"0.01", true, 0.01, false, -1}, {"1,D7", true, 1, false, 7},    {"0.5,a14", true, 0.5, true, 14},
      {"0,d0", true, 0, false, 0},     {"1.5", false, 0, false, 0},    {"-0.1", false, 0, false, 0},
      {"nan", false, 0, false, 0},     {"0.1,D8", false, 0, false, 0}, {"0.1,A15", false, 0, false, 0},
      {"0.1,", false, 0, false, 0},    {"0.1,X3", false, 0, false, 0}, {"", false, 0, false, 0},
      {"0.1,D1x", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    flaky_setting setting;
    EXPECT_EQ(!flaky_parse(c.text, setting), c.valid) << c.text;
    if (!c.valid) continue;
    EXPECT_EQ(setting.rate, c.rate) << c.text;
    EXPECT_EQ(setting.address_line, c.address_line) << c.text;
    EXPECT_EQ(setting.line, c.line) << c.text;
  }
}

}  // namespace
