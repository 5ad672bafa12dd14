// korvu-cli given what a user should not give it: a clean message and a
// failing exit status, never an abort, a lost file or a false success.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "cli_run.h"
#include "sim/flash/flash_cart.h"
#include "sim/sim_transport.h"
#include "tests/sim/rom_fill.h"
#include "tests/support/step_check.h"

namespace {

namespace fs = std::filesystem;

struct cli_hostile : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("korvu-cli-hostile-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name : {"dumpcore.nut", "nrom.ad", "nrom_ram.ae"}) fs::copy_file(fs::path(KORVU_DATA_DIR) / name, dir / name);
  }
  void TearDown() override { fs::remove_all(dir); }

  // game.nes: NROM, 16 KiB + 8 KiB, with a battery.
  void cartridge() {
    std::ofstream image(dir / "game.nes", std::ios::binary);
    const uint8_t header[16] = {'N', 'E', 'S', 0x1a, 1, 1, 0x02, 0};
    image.write(reinterpret_cast<const char*>(header), 16);
    const std::vector<uint8_t> rom = rom_fill(0x6000, 5);
    image.write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_F(cli_hostile, version_is_printed) {
  const run_result r = cli(dir, "--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "korvu-cli " KORVU_VERSION "\n");
}

TEST_F(cli_hostile, reader_open_error_says_what_to_check) {
  cartridge();
  const run_result r = cli(dir, "dump --board nrom.ad --out x.nes --reader sim:game.nes --usb-manufacturer 'x*'");
  EXPECT_EQ(r.status, 1);
  const size_t line = r.out.find("reader open error\n");
  ASSERT_NE(line, std::string::npos) << r.out;
  const std::string next = r.out.substr(line + 18, r.out.find('\n', line + 18) - line - 18);
  EXPECT_NE(next.find("plugged in"), std::string::npos) << next;
  EXPECT_NE(next.find("udev rule"), std::string::npos) << next;
  EXPECT_NE(next.find("--usb-manufacturer"), std::string::npos) << next;
  EXPECT_NE(next.find("Troubleshooting in the README"), std::string::npos) << next;
}

TEST_F(cli_hostile, uncaught_failures_end_with_a_message_not_an_abort) {
  cartridge();
  const run_result r = cli(dir, "ram-read --board nrom_ram.ae --out '' --reader sim:game.nes");
  EXPECT_GT(r.status, 0) << r.out;  // -1: killed by a signal
  EXPECT_EQ(r.out.find("terminate called"), std::string::npos) << r.out;
}

TEST_F(cli_hostile, cart_fields_beyond_what_boards_have_are_refused) {
  const std::string head = "mapper = 0\nprg.chip = AM29F040\nprg.file = c.prg\n";
  struct {
    std::string lines;
    const char* message;
  } cases[] = {
      {head + "chr_ram = 0x333333338000\n", "chr_ram is 0x2000, 0x4000, 0x6000 or 0x8000 bytes"},
      {head + "chr_ram = 0x200000000\n", "chr_ram is 0x2000"},
      {head + "chr_ram = 0x1000\n", "chr_ram is 0x2000"},
      {head + "time_scale = nan\n", "time_scale is a number from 0 to 1000000"},
      {head + "time_scale = 1e300\n", "time_scale is a number from 0 to 1000000"},
      {head + "time_scale = -1\n", "time_scale is a number from 0 to 1000000"},
      {head + "time_scale = 1x\n", "time_scale wants a number"},
      {"mapper = 6\nprg.chip = AM29F040\nprg.file = c.prg\n", "mapper 6 is not emulated"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "c.cart") << c.lines;
    const run_result r = cli(dir, "dump --board nrom.ad --out x.nes --reader sim:c.cart");
    EXPECT_GT(r.status, 0) << c.lines << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.lines << r.out;
    EXPECT_FALSE(fs::exists(dir / "x.nes"));
  }
}

TEST_F(cli_hostile, new_cart_refuses_what_it_would_lose_and_leaves_nothing_when_it_fails) {
  const std::set<std::string> before = files();
  const char* refused[] = {
      "--mapper 6", "--mapper 999999999999", "--chr-ram 0x200000000", "--chr-ram 0x333333338000",
      "--time-scale nan", "--time-scale 1e300", "--time-scale -1", "--chr-chip NO_SUCH_CHIP",
  };
  for (const char* options : refused) {
    const run_result r = cli(dir, std::string("sim new-cart c.cart --prg-chip AM29F040 ") + options);
    EXPECT_NE(r.status, 0) << options << r.out;
    EXPECT_EQ(files(), before) << options << r.out;
  }

  ASSERT_EQ(cli(dir, "sim new-cart c.cart --prg-chip AM29F040").status, 0);
  std::ofstream(dir / "c.prg", std::ios::binary | std::ios::in) << "kept";
  // An existing cartridge, or a file its chips would take, is not erased without --force.
  for (const char* existing : {"c.cart", "d.cart"}) {
    if (std::string(existing) == "d.cart") fs::copy_file(dir / "c.prg", dir / "d.prg");
    const run_result r = cli(dir, std::string("sim new-cart ") + existing + " --prg-chip AM29F040");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("exists (--force replaces it"), std::string::npos) << r.out;
  }
  EXPECT_FALSE(fs::exists(dir / "d.cart"));
  std::ifstream kept(dir / "c.prg", std::ios::binary);
  std::string start(4, 0);
  kept.read(start.data(), 4);
  EXPECT_EQ(start, "kept");
  EXPECT_EQ(cli(dir, "sim new-cart c.cart --prg-chip AM29F040 --force").status, 0);
  EXPECT_EQ(fs::file_size(dir / "c.prg"), 0x80000u);
}

TEST_F(cli_hostile, hash_in_a_name_is_kept) {
  ASSERT_EQ(cli(dir, "sim new-cart 'a#b.cart' --prg-chip AM29F040").status, 0);
  flash_cart cart;
  ASSERT_TRUE(succeeded(flash_cart_read((dir / "a#b.cart").string(), cart)));
  EXPECT_EQ(cart.prg->file, "a#b.prg");
  EXPECT_TRUE(fs::exists(dir / "a#b.prg"));
}

TEST_F(cli_hostile, second_process_on_a_virtual_cartridge_is_refused) {
  cartridge();
  ASSERT_EQ(cli(dir, "sim new-cart c.cart --prg-chip AM29F040 --time-scale 0").status, 0);
  for (const char* file : {"game.nes", "c.cart"}) {
    std::shared_ptr<sim_file_lock> held;
    ASSERT_TRUE(succeeded(sim_file_lock_take((dir / file).string(), held)));
    const run_result r = cli(dir, std::string("ram-read --board nrom_ram.ae --out x.sav --reader sim:") + file);
    EXPECT_GT(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(file + std::string(" is in use by another process")), std::string::npos) << r.out;
  }
  // Once the other process let go, the cartridge is there again.
  EXPECT_EQ(cli(dir, "ram-read --board nrom_ram.ae --out x.sav --reader sim:game.nes").status, 0);
}

TEST_F(cli_hostile, virtual_cartridge_that_cannot_be_saved_fails_the_job) {
  cartridge();
  std::ofstream(dir / "in.sav", std::ios::binary) << std::string(0x2000, 'x');
  fs::create_directory(dir / "game.sav");  // where the battery RAM goes back: cannot be replaced
  const run_result r = cli(dir, "ram-write --board nrom_ram.ae --in in.sav --no-backup --reader sim:game.nes");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("cannot write "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the virtual cartridge was not saved: the job failed"), std::string::npos) << r.out;
}

}  // namespace
