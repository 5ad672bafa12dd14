// korvu-cli program, devices and sim new-cart on a virtual flash cartridge:
// a programmed cartridge dumps back as the image; a stuck bit fails --compare
// with the chip and offset, and the exit status says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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
    for (const char* name : {"dumpcore.nut", "programcore.nut", "flashdevice.nut", "nrom_flash.af"})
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

TEST_F(cli_program, a_chip_the_board_cannot_command_fails_at_its_erase) {
  // The MMC3 flash board reaches only $x555/$x2AA of its program flash; an SST39SF040 wants $5555/$2AAA.
  fs::copy_file(fs::path(KORVU_DATA_DIR) / "mmc3_flash.af", dir / "mmc3_flash.af");
  ASSERT_EQ(cli(dir, "sim new-cart old.cart --mapper 4 --prg-chip SST39SF040 --chr-chip AM29F040 --time-scale 0").status,
            0);
  std::ofstream(dir / "old.prg", std::ios::binary) << std::string(0x80000, '\x5a');  // an earlier game
  test_image_write((dir / "mmc3.nes").string(), {4, true, rom_fill(0x20000, 3), rom_fill(0x20000, 4)});
  const run_result r = cli(dir, "program --board mmc3_flash.af --image mmc3.nes --prg-device SST39SF040 "
                                "--chr-device AM29F040 --reader sim:old.cart");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Program Flash erase failed\n"), std::string::npos) << r.out;
}

TEST_F(cli_program, devices_lists_the_catalogue_without_dummy) {
  const run_result r = cli(dir, "devices");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("SST39SF040\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("AT29C040A\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("dummy"), std::string::npos) << r.out;
}

}  // namespace
