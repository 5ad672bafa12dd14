// korvu-cli program, devices and sim new-cart on a virtual flash cartridge:
// a programmed cartridge dumps back as the image; a stuck bit fails --compare
// with the chip and offset; a chip the board cannot command is refused before
// anything is written, and one that took nothing fails even without --compare.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "cli_run.h"
#include "tests/flash/flash_fixture.h"
#include "tests/sim/rom_fill.h"

namespace {

namespace fs = std::filesystem;

struct cli_program : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("korvu-cli-program-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  test_image image{0, true, rom_fill(0x8000, 21), rom_fill(0x2000, 22)};

  void SetUp() override {
    fs::create_directories(dir);
    for (const char* name :
         {"dumpcore.nut", "programcore.nut", "flashdevice.nut", "nrom_flash.af", "mmc3_flash.af", "unrom512.af"})
      fs::copy_file(fs::path(KORVU_DATA_DIR) / name, dir / name);
    test_image_write((dir / "game.nes").string(), image);
  }
  void TearDown() override { fs::remove_all(dir); }

  void new_cart(const std::string& stuck_line) {
    ASSERT_EQ(cli(dir, "sim new-cart cart.cart --prg-chip SST39SF010A --chr-chip AM29F010 --time-scale 0").status, 0);
    std::ofstream(dir / "cart.cart", std::ios::app) << stuck_line << "\n";
  }
  run_result program(const std::string& options) {
    return cli(dir, "program --board nrom_flash.af --image game.nes --prg-device SST39SF010A --chr-device AM29F010 "
                    "--reader sim:cart.cart " + options);
  }
};

TEST_F(cli_program, programmed_cartridge_dumps_back_as_the_image) {
  new_cart("");
  const run_result programmed = program("--compare");
  ASSERT_EQ(programmed.status, 0) << programmed.out;
  const run_result dumped = cli(dir, "dump --board nrom_flash.af --out back.nes --reader sim:cart.cart");
  ASSERT_EQ(dumped.status, 0) << dumped.out;
  std::ifstream a(dir / "game.nes", std::ios::binary), b(dir / "back.nes", std::ios::binary);
  EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b)));
}

struct stuck_case {
  bool prg;
  size_t address;  // of a request after the first: the message names where that request ends
  const char* message;
};

class cli_program_stuck : public cli_program, public testing::WithParamInterface<stuck_case> {};

// A bit stuck at 1 where the image has a 0.
std::string stuck_line(const stuck_case& c, const test_image& image) {
  const uint8_t byte = (c.prg ? image.prg : image.chr)[c.address];
  int bit = 0;
  while (byte & (1 << bit)) ++bit;
  return std::string(c.prg ? "prg" : "chr") + ".stuck = " + std::to_string(c.address) + " " + std::to_string(bit) +
         " 1";
}

TEST_P(cli_program_stuck, compare_names_the_chip_and_the_offset_and_fails) {
  ASSERT_NE((GetParam().prg ? image.prg : image.chr)[GetParam().address], 0xff);
  new_cart(stuck_line(GetParam(), image));
  const run_result r = program("--compare");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    bits, cli_program_stuck,
    testing::Values(stuck_case{true, 0x4001, "Program Flash memory compare failed, offset 0x008000\n"},
                    stuck_case{false, 0x0123, "Charcter Flash memory compare failed, offset 0x002000\n"}));

TEST_F(cli_program, without_compare_a_stuck_bit_goes_unnoticed) {
  new_cart(stuck_line({true, 0x4001, ""}, image));
  EXPECT_EQ(program("").status, 0);
}

TEST_F(cli_program, unknown_device_starts_nothing) {
  new_cart("");
  const run_result r = cli(dir, "program --board nrom_flash.af --image game.nes --prg-device SST39SF010A "
                                "--chr-device NOPE --reader sim:cart.cart");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("unknown flash memory device NOPE\n"), std::string::npos) << r.out;
}

TEST_F(cli_program, an_image_larger_than_the_device_is_refused) {
  new_cart("");
  test_image big{0, true, rom_fill(0x8000, 1), rom_fill(0x2000, 2)};
  big.prg.resize(0x40000);
  test_image_write((dir / "game.nes").string(), big);
  const run_result r = program("");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Program Flash image size is larger than target device"), std::string::npos) << r.out;
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// `name`: a copy of a shipped board script with one piece of its text replaced.
void board_variant(const fs::path& dir, const std::string& board, const std::string& piece, const std::string& with,
                   const std::string& name) {
  std::string script = file_text(dir / board);
  ASSERT_NE(script.find(piece), std::string::npos) << piece;
  script.replace(script.find(piece), piece.size(), with);
  std::ofstream(dir / name) << script;
}

// The chips of a virtual cartridge hold an earlier game; the job must leave them so.
struct old_cart {
  fs::path dir;
  std::vector<std::string> chip_files;
  static std::string old_game(size_t size) { return std::string(size, '\x5a'); }
  void make(const std::string& options, size_t prg_size, size_t chr_size) {
    ASSERT_EQ(cli(dir, "sim new-cart old.cart " + options + " --time-scale 0").status, 0);
    std::ofstream(dir / "old.prg", std::ios::binary) << old_game(prg_size);
    chip_files = {"old.prg"};
    if (chr_size == 0) return;
    std::ofstream(dir / "old.chr", std::ios::binary) << old_game(chr_size);
    chip_files.push_back("old.chr");
  }
  bool holds_old_game(const std::string& chip_file) const {
    const std::string held = file_text(dir / chip_file);
    return !held.empty() && held == old_game(held.size());
  }
  bool untouched() const {
    return std::all_of(chip_files.begin(), chip_files.end(), [&](const std::string& f) { return holds_old_game(f); });
  }
};

struct refusal_case {
  const char* board;
  const char* cart;  // sim new-cart options
  size_t prg_chip_size;
  size_t chr_chip_size;  // 0: CHR RAM
  const char* devices;
  const char* message;
  const char* reach;      // the board script's command_reach of the refused chip
  const char* chip_file;  // that chip's contents
};

class cli_program_refusal : public cli_program, public testing::WithParamInterface<refusal_case> {
 protected:
  run_result program_with(const std::string& board) {
    return cli(dir, "program --board " + board + " --image refused.nes " + GetParam().devices +
                        " --reader sim:old.cart");
  }
};

// A chip that decodes more command address lines than the board can set
// would take no command: erase and program would do nothing, silently. A
// copy of the script that claims the lines shows that the chip really takes
// nothing there.
TEST_P(cli_program_refusal, names_the_chip_and_the_board_and_writes_nothing) {
  const refusal_case& c = GetParam();
  old_cart cart{dir, {}};
  cart.make(c.cart, c.prg_chip_size, c.chr_chip_size);
  const size_t chr_size = c.chr_chip_size > 0 ? 0x2000 : 0;
  test_image_write((dir / "refused.nes").string(), {0, true, rom_fill(0x8000, 3), rom_fill(chr_size, 4)});
  const run_result refused = program_with(c.board);
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_NE(refused.out.find(c.message), std::string::npos) << refused.out;
  EXPECT_TRUE(cart.untouched());

  board_variant(dir, c.board, c.reach, "command_reach = 0x7fff", "claims.af");
  const run_result claimed = program_with("claims.af");
  EXPECT_EQ(claimed.status, 1) << claimed.out;
  EXPECT_TRUE(cart.holds_old_game(c.chip_file));
}

INSTANTIATE_TEST_SUITE_P(
    boards, cli_program_refusal,
    testing::Values(
        refusal_case{"mmc3_flash.af", "--mapper 4 --prg-chip SST39SF040 --chr-chip AM29F040", 0x80000, 0x80000,
                     "--prg-device SST39SF040 --chr-device AM29F040",
                     "mmc3_flash.af cannot command the program flash SST39SF040: the chip decodes its command "
                     "addresses on A14-A0, the board reaches only A10-A0",
                     "command_reach = 0x7ff }", "old.prg"},
        refusal_case{"nrom_flash.af", "--prg-chip AM29F010 --chr-chip SST39SF010A", 0x20000, 0x20000,
                     "--prg-device AM29F010 --chr-device SST39SF010A",
                     "nrom_flash.af cannot command the character flash SST39SF010A: the chip decodes its command "
                     "addresses on A14-A0, the board reaches only A12-A0",
                     "command_reach = 0x1fff", "old.chr"},
        refusal_case{"unrom512.af", "--mapper 30 --prg-chip SST39SF040", 0x80000, 0,
                     "--prg-device SST39SF040 --chr-device AM29F040",
                     "unrom512.af cannot command the program flash SST39SF040: the chip decodes its command "
                     "addresses on A14-A0, the board reaches only A13-A0",
                     "command_reach = 0x3fff", "old.prg"}));

TEST_F(cli_program, a_board_script_that_does_not_say_what_it_reaches_is_refused) {
  board_variant(dir, "nrom_flash.af", ", command_reach = 0x7fff", "", "mine.af");
  old_cart cart{dir, {}};
  cart.make("--prg-chip AM29F010 --chr-chip AM29F010", 0x20000, 0x20000);
  const run_result r = cli(dir, "program --board mine.af --image game.nes --prg-device AM29F010 --chr-device AM29F010 "
                                "--reader sim:old.cart");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("mine.af does not say which command addresses its program flash reaches (command_reach)"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(cart.untouched());
}

// The board can command the chosen device, but the cartridge holds another
// chip that takes none of its commands; blank, it passes the erase check.
TEST_F(cli_program, without_compare_a_chip_that_took_nothing_still_fails_the_job) {
  ASSERT_EQ(cli(dir, "sim new-cart blank.cart --mapper 4 --prg-chip SST39SF040 --chr-chip AM29F040 --time-scale 0")
                .status,
            0);
  test_image_write((dir / "mmc3.nes").string(), {4, true, rom_fill(0x20000, 5), rom_fill(0x20000, 6)});
  const run_result r = cli(dir, "program --board mmc3_flash.af --image mmc3.nes --prg-device AM29F040 "
                                "--chr-device AM29F040 --reader sim:blank.cart");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Program Flash check failed: the first programmed page reads back wrong\n"), std::string::npos)
      << r.out;
}

TEST_F(cli_program, devices_lists_the_catalogue_without_dummy) {
  const run_result r = cli(dir, "devices");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("SST39SF040\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("AT29C040A\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("dummy"), std::string::npos) << r.out;
}

}  // namespace
