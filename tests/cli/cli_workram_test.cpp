// korvu-cli ram-read and ram-write as a user runs them, against the virtual
// reader: GAME.sav beside GAME.nes is the cartridge's battery RAM.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli_run.h"
#include "tests/sim/rom_fill.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t KiB = 1024;

using bytes = std::vector<uint8_t>;

struct cli_workram : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("korvu-cli-workram-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name : {"dumpcore.nut", "nrom.ad", "mmc1.ad", "mmc1.ae", "mmc1_sorom.ae", "mmc1_sxrom.ae",
                             "mmc3.ad", "mmc3.ae", "nrom_ram.ae"})
      fs::copy_file(fs::path(KORVU_DATA_DIR) / name, dir / name);
  }
  void TearDown() override {
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }

  // game.nes of an iNES mapper with a battery, CHR RAM or ROM, and game.sav beside it.
  void cartridge(int mapper, size_t prg, size_t chr, const bytes& save) {
    std::ofstream image(dir / "game.nes", std::ios::binary);
    const uint8_t header[16] = {'N', 'E', 'S', 0x1a, uint8_t(prg / (16 * KiB)), uint8_t(chr / (8 * KiB)),
                                uint8_t((mapper & 0x0f) << 4 | 0x02), uint8_t(mapper & 0xf0)};
    image.write(reinterpret_cast<const char*>(header), 16);
    const bytes rom = rom_fill(prg + chr, 7);
    image.write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
    put("game.sav", save);
  }
  void put(const std::string& name, const bytes& data) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  }
  bytes get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  run_result run(const std::string& arguments) { return cli(dir, arguments + " --reader sim:game.nes"); }
  std::vector<fs::path> backups() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().find("-backup-") != std::string::npos) found.push_back(entry.path());
    return found;
  }
};

struct ram_board {
  const char* script;
  int mapper;
  size_t prg, chr, ram;
};

const ram_board boards[] = {
    {"mmc1.ae", 1, 256 * KiB, 0, 8 * KiB},          // SNROM
    {"mmc1_sorom.ae", 1, 256 * KiB, 0, 16 * KiB},  // SOROM
    {"mmc1_sxrom.ae", 1, 512 * KiB, 0, 32 * KiB},  // SXROM
    {"mmc3.ae", 4, 256 * KiB, 128 * KiB, 8 * KiB},  // TKROM
};

TEST_F(cli_workram, read_write_and_read_again_through_the_virtual_reader) {
  for (const ram_board& board : boards) {
    SCOPED_TRACE(board.script);
    const bytes old_save = rom_fill(board.ram, 1), new_save = rom_fill(board.ram, 2);
    cartridge(board.mapper, board.prg, board.chr, old_save);
    const std::string script = std::string("--board ") + board.script;

    run_result r = run("ram-read " + script + " --out read.sav");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(get(dir / "read.sav") == old_save) << "the read differs from the cartridge's RAM";

    put("new.sav", new_save);
    r = run("ram-write " + script + " --in new.sav");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("read-back matches new.sav"), std::string::npos) << r.out;
    // The reader was closed: the emulated battery RAM is in game.sav.
    EXPECT_TRUE(get(dir / "game.sav") == new_save) << "the cartridge does not hold the file";
    const std::vector<fs::path> kept = backups();
    ASSERT_EQ(kept.size(), 1u) << r.out;
    EXPECT_TRUE(get(kept[0]) == old_save) << "the backup is not the earlier save";
    EXPECT_NE(r.out.find("the cartridge's save before writing is in " + kept[0].string()), std::string::npos) << r.out;

    r = run("ram-read " + script + " --out again.sav");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(get(dir / "again.sav") == new_save);
    fs::remove(kept[0]);
  }
}

TEST_F(cli_workram, a_write_that_fails_in_the_middle_leaves_the_old_save_in_the_backup) {
  const bytes old_save = rom_fill(8 * KiB, 1), new_save = rom_fill(8 * KiB, 2);
  cartridge(4, 32 * KiB, 8 * KiB, old_save);
  put("new.sav", new_save);
  const run_result r = run("ram-write --board " KORVU_TEST_DIR "/cli/scripts/protect_midway.ae --in new.sav");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("memory write failed"), std::string::npos) << r.out;
  const std::vector<fs::path> kept = backups();
  ASSERT_EQ(kept.size(), 1u) << r.out;
  EXPECT_TRUE(get(kept[0]) == old_save);
  EXPECT_NE(r.out.find("the cartridge's earlier save is in " + kept[0].string()), std::string::npos) << r.out;
  // The first block was written, the second not.
  const bytes now = get(dir / "game.sav");
  ASSERT_EQ(now.size(), 8 * KiB);
  EXPECT_TRUE(bytes(now.begin(), now.begin() + 4 * KiB) == bytes(new_save.begin(), new_save.begin() + 4 * KiB));
  EXPECT_TRUE(bytes(now.begin() + 4 * KiB, now.end()) == bytes(old_save.begin() + 4 * KiB, old_save.end()));
}

// A script that addresses the RAM banks wrongly passes every block's check
// (each block reads back what was just written to it) but not the whole-RAM
// read-back: SXROM's bank lines on a SOROM.
TEST_F(cli_workram, the_whole_read_back_finds_what_the_block_checks_cannot) {
  const bytes old_save = rom_fill(16 * KiB, 1);
  cartridge(1, 256 * KiB, 0, old_save);
  put("new.sav", rom_fill(32 * KiB, 2));
  const run_result r = run("ram-write --board mmc1_sxrom.ae --in new.sav");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out.find("memory write failed"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("read-back differs from new.sav at offset 0x000000"), std::string::npos) << r.out;
  ASSERT_EQ(backups().size(), 1u);
  EXPECT_NE(r.out.find("the cartridge's earlier save is in"), std::string::npos) << r.out;
}

// A RAM that is not enabled reads as open bus: that is no save, and the file
// that was there stays. The MMC3 powers up with its RAM enabled or not; seed
// 1 has it disabled.
TEST_F(cli_workram, a_ram_that_reads_as_open_bus_is_no_save) {
  cartridge(4, 32 * KiB, 8 * KiB, rom_fill(8 * KiB, 1));
  put("x.sav", {1, 2, 3});
  run_result r = run("ram-read --board nrom_ram.ae --out x.sav --sim-seed 1");  // never enables the MMC3's RAM
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("the work RAM reads as open bus"), std::string::npos) << r.out;
  EXPECT_TRUE(get(dir / "x.sav") == bytes({1, 2, 3}));

  put("in.sav", rom_fill(8 * KiB, 2));
  r = run("ram-write --board nrom_ram.ae --in in.sav --sim-seed 1");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("the cartridge was not written"), std::string::npos) << r.out;
  EXPECT_TRUE(backups().empty());
}

TEST_F(cli_workram, ram_images_of_the_wrong_size) {
  const bytes old_save = rom_fill(8 * KiB, 1);
  struct {
    size_t size;
    int status;
    const char* message;
  } cases[] = {
      {0, 1, "RAM image is too short: 0x000000 of 0x002000 bytes"},
      {0x1fff, 1, "RAM image is too short: 0x001fff of 0x002000 bytes"},
      {0x3000, 0, "RAM image is longer than the work RAM: its first 0x002000 bytes are written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    cartridge(4, 32 * KiB, 8 * KiB, old_save);
    const bytes input = rom_fill(c.size, 3);
    put("in.sav", input);
    const run_result r = run("ram-write --board mmc3.ae --in in.sav --no-backup");
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    const bytes now = get(dir / "game.sav");
    if (c.status == 0) {
      EXPECT_TRUE(now == bytes(input.begin(), input.begin() + 8 * KiB));
    } else {
      EXPECT_TRUE(now == old_save) << "the cartridge was touched";
    }
    EXPECT_TRUE(backups().empty());
  }
}

// The backup's long read is not made for an input the write would refuse.
TEST_F(cli_workram, a_bad_input_is_refused_before_the_backup_read) {
  const bytes old_save = rom_fill(8 * KiB, 1);
  cartridge(4, 32 * KiB, 8 * KiB, old_save);
  struct {
    size_t size;
    const char* message;
  } cases[] = {
      {0, "RAM image is too short: 0x000000 of 0x002000 bytes\n"},
      {0x1fff, "RAM image is too short: 0x001fff of 0x002000 bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    put("in.sav", rom_fill(c.size, 3));
    const run_result r = run("ram-write --board mmc3.ae --in in.sav");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_TRUE(backups().empty()) << r.out;
  }
  if (::geteuid() == 0) return;  // root reads any file
  put("in.sav", rom_fill(8 * KiB, 3));
  fs::permissions(dir / "in.sav", fs::perms::none);
  const run_result r = run("ram-write --board mmc3.ae --in in.sav");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("RAM image open error\n"), std::string::npos) << r.out;
  EXPECT_TRUE(backups().empty()) << r.out;
  EXPECT_TRUE(get(dir / "game.sav") == old_save);
}

// Killed at any point, ram-write leaves the input, the cartridge's save and at
// most a whole backup: no read-back file, no temporary beside the backup.
TEST_F(cli_workram, a_killed_write_leaves_no_temporary_file) {
  const bytes old_save = rom_fill(8 * KiB, 1);
  cartridge(4, 32 * KiB, 8 * KiB, old_save);
  put("new.sav", rom_fill(8 * KiB, 2));
  fs::create_directories(dir / "tmp");
  std::vector<fs::path> before;
  for (const auto& entry : fs::directory_iterator(dir)) before.push_back(entry.path());
  const auto leftovers = [&] {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const bool backup = entry.path().filename().string().find("-backup-") != std::string::npos &&
                          entry.path().extension() == ".sav";
      if (!backup && std::find(before.begin(), before.end(), entry.path()) == before.end())
        found.push_back(entry.path().string());
    }
    return found;
  };
  for (const int delay_ms : {-1, 120, 351, 600, 851}) {  // -1: not killed, watched all the way
    SCOPED_TRACE(delay_ms);
    const pid_t cli_process = ::fork();
    ASSERT_GE(cli_process, 0);
    if (cli_process == 0) {
      ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
      if (::chdir(dir.c_str()) != 0) ::_exit(127);
      ::freopen("/dev/null", "w", stdout);
      ::freopen("/dev/null", "w", stderr);
      ::execl(KORVU_CLI, KORVU_CLI, "ram-write", "--board", "mmc3.ae", "--in", "new.sav", "--reader", "sim:game.nes",
              "--sim-latency", "5", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    std::vector<std::string> seen;
    while (::waitpid(cli_process, &status, WNOHANG) == 0) {
      if (delay_ms < 0) {
        // A saved file's new contents get a name beside it for the moment of
        // the rename; a read-back file in TMPDIR would be a file of its own.
        for (const std::string& name : leftovers())
          if (fs::path(name).parent_path() == dir / "tmp") seen.push_back(name);
      } else if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(delay_ms)) {
        ::kill(cli_process, delay_ms % 2 ? SIGKILL : SIGTERM);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (delay_ms < 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_TRUE(seen.empty()) << seen.front();
    }
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
    for (const fs::path& backup : backups()) {
      EXPECT_TRUE(get(backup) == old_save) << "a backup that is not the whole save";
      fs::remove(backup);
    }
    put("game.sav", old_save);
  }
}

TEST_F(cli_workram, bad_input_changes_nothing) {
  const bytes old_save = rom_fill(8 * KiB, 1);
  cartridge(4, 32 * KiB, 8 * KiB, old_save);
  put("in.sav", rom_fill(8 * KiB, 2));
  struct {
    std::string arguments;
    int status;
    const char* message;
  } cases[] = {
      {"ram-read --board nrom.ad --out x.sav", 1, "this board script has no work RAM access"},
      {"ram-write --board nrom.ad --in in.sav --no-backup", 1, "this board script has no work RAM access"},
      {"ram-read --board missing.ae --out x.sav", 1, "board script not found: missing.ae"},
      {"ram-read --board mmc3.ae --out no/such/x.sav", 1, "cannot write into"},
      {"ram-read --board mmc3.ae --out mmc3.ad", 1, "mmc3.ad: a job's output never replaces a board script"},
      {"ram-write --board mmc3.ae --in missing.sav", 1, "RAM image not found: missing.sav"},
      {"ram-read --board mmc3.ae --out x.sav --increase x3", 2, "usage: korvu-cli"},
      {"ram-read --board mmc3.ae", 2, "--out is required"},
      {"ram-write --board mmc3.ae --out x.sav", 2, "usage: korvu-cli"},
  };
  for (const auto& c : cases) {
    const run_result r = run(c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.arguments << "\n" << r.out;
    EXPECT_FALSE(fs::exists(dir / "x.sav")) << c.arguments;
  }
  EXPECT_TRUE(get(dir / "game.sav") == old_save);
  EXPECT_TRUE(backups().empty());
}

TEST_F(cli_workram, a_folder_that_takes_no_files_is_refused_before_the_reader_opens) {
  cartridge(4, 32 * KiB, 8 * KiB, rom_fill(8 * KiB, 1));
  put("in.sav", rom_fill(8 * KiB, 2));
  {
    const read_only_folder locked(dir / "locked");
    if (!locked.made) GTEST_SKIP() << "no read-only folder can be made here";
    const run_result r = run("ram-read --board mmc3.ae --out locked/x.sav");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("cannot write into"), std::string::npos) << r.out;
  }
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  // Without a place for the backup the cartridge is not written.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  const run_result r = run("ram-write --board mmc3.ae --in in.sav");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("the cartridge was not written"), std::string::npos) << r.out;
}

TEST(cli_boards_workram, the_list_says_which_scripts_reach_the_work_ram) {
  const run_result r = cli(fs::temp_directory_path(), "boards");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* script : {"nrom_ram.ae", "mmc1.ae", "mmc1_sorom.ae", "mmc1_sxrom.ae", "mmc3.ae", "mmc4.ae"}) {
    EXPECT_NE(r.out.find(std::string("\n") + script + "\t"), std::string::npos) << script;
  }
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const std::string jobs = line.substr(line.rfind('\t') + 1);
    const bool work_ram_script = line.find(".ae\t") != std::string::npos || line.find(".ag\t") != std::string::npos;
    EXPECT_EQ(jobs.starts_with("dump,workram"), work_ram_script) << line;
  }
}

}  // namespace
