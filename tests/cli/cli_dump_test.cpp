#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli_run.h"

namespace {

namespace fs = std::filesystem;

struct cli_dump : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("korvu-cli-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  const std::string fixtures = KORVU_TEST_DIR "/engine/fixtures/";
  void SetUp() override {
    fs::create_directories(dir);
    fs::copy_file(KORVU_DATA_DIR "/nrom.ad", dir / "nrom.ad");
    fs::copy_file(KORVU_DATA_DIR "/dumpcore.nut", dir / "dumpcore.nut");  // a working directory: no workspace
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(cli_dump, dummy_dump_writes_the_image_and_prints_the_log) {
  const run_result r = cli(dir, "dump --board nrom.ad --out game.nes --reader dummy --battery --mapper 66");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("Program ROM: 32 KiB found, reading once\nCharacter ROM: 8 KiB found, reading once\n"
                        "mirroring Program ROM fixed\ngame.nes, mapper 66\nProgram ROM: size 0x004000, crc32 0x",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("Charcter ROM: size 0x002000, crc32 0x2b0faf01\n"), std::string::npos) << r.out;
  ASSERT_EQ(fs::file_size(dir / "game.nes"), 16u + 0x4000 + 0x2000);
  std::ifstream image(dir / "game.nes", std::ios::binary);
  char header[16];
  image.read(header, 16);
  EXPECT_EQ(static_cast<uint8_t>(header[6]), 0x22);
  EXPECT_EQ(static_cast<uint8_t>(header[7]), 0x40);
}

TEST_F(cli_dump, failures_exit_non_zero_and_leave_no_file) {
  struct {
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {"dump --board missing.ad --out x.nes --reader dummy", 1, "board script not found: missing.ad"},
      {"dump --board " + fixtures + "syntax_error.ad --out x.nes --reader dummy", 1,
       "syntax_error.ad line 3 column "},
      {"dump --board " + fixtures + "short_read.ad --out x.nes --reader dummy", 1,
       "cpu_romsize is not connected 0x007fff/0x008000"},
      {"dump --board " + fixtures + "negative.ad --out x.nes --reader dummy", 1, "must not be negative"},
      {"dump --board nrom.ad --out no/such/x.nes --reader dummy", 1, "cannot write into no/such: "},
      {"dump --board nrom.ad --out x.nes --reader dummy --mapper abc", 2, "usage: korvu-cli"},
      {"dump --board nrom.ad --out x.nes --reader dummy --prg x3", 2, "usage: korvu-cli"},
      {"dump --board nrom.ad --reader dummy", 2, "--out is required"},
      {"fly --board nrom.ad", 2, "usage: korvu-cli"},
      {"", 2, "usage: korvu-cli"},
  };
  for (const auto& c : cases) {
    const run_result r = cli(dir, c.arguments);
    EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.arguments << "\n" << r.out;
    EXPECT_FALSE(fs::exists(dir / "x.nes")) << c.arguments;
  }
}

TEST_F(cli_dump, failed_dump_keeps_an_existing_image) {
  { std::ofstream(dir / "keep.nes") << "old image"; }
  const run_result r = cli(dir, "dump --board " + fixtures + "short_read.ad --out keep.nes --reader dummy");
  EXPECT_EQ(r.status, 1);
  std::ifstream in(dir / "keep.nes");
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "old image");
}

// Refused before the reader opens, and the target stays what it was.
TEST_F(cli_dump, targets_that_are_no_image_are_refused) {
  fs::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("nrom.ad", dir / "link.nes");
  struct {
    std::string out;
    std::string message;
  } cases[] = {
      {"folder", "folder is not a regular file"},
      {"fifo", "fifo is not a regular file"},
      {"nrom.ad", "nrom.ad: a job's output never replaces a board script"},
      {"new.ae", "new.ae: a job's output never replaces a board script"},
      {"dumpcore.nut", "dumpcore.nut: a job's output never replaces a core script"},
      {"link.nes", "nrom.ad: a job's output never replaces a board script"},
  };
  for (const auto& c : cases) {
    const fs::file_type type = fs::symlink_status(dir / c.out).type();
    const run_result r = cli(dir, "dump --board nrom.ad --reader dummy --out " + c.out);
    EXPECT_EQ(r.status, 1) << c.out << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message + "\n"), std::string::npos) << c.out << "\n" << r.out;
    EXPECT_EQ(r.out.find("Program ROM"), std::string::npos) << c.out << ": the cartridge was read\n" << r.out;
    EXPECT_EQ(fs::symlink_status(dir / c.out).type(), type) << c.out;
  }
  std::ifstream script(dir / "nrom.ad");
  std::ifstream shipped(KORVU_DATA_DIR "/nrom.ad");
  EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(script), {}, std::istreambuf_iterator<char>(shipped), {}));
}

// As root a device node would become a regular file: /dev/full, here one of our own.
TEST_F(cli_dump, a_device_node_is_refused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root makes device nodes";
  ASSERT_EQ(::mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  const run_result r = cli(dir, "dump --board nrom.ad --reader dummy --out full");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("full is not a regular file\n"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_character_file(dir / "full"));
}

TEST_F(cli_dump, a_folder_that_takes_no_file_is_refused_before_the_reader_opens) {
  const read_only_folder locked(dir / "locked");
  if (!locked.made) GTEST_SKIP() << "no read-only folder can be made here";
  const run_result r = cli(dir, "dump --board nrom.ad --reader dummy --out locked/x.nes");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("cannot write into locked: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Program ROM"), std::string::npos) << "the cartridge was read\n" << r.out;
}

TEST_F(cli_dump, database_names_the_cartridge) {
  ASSERT_EQ(cli(dir, "dump --board nrom.ad --out first.nes --reader dummy").status, 0);
  std::ifstream image(dir / "first.nes", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(image)), std::istreambuf_iterator<char>());
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 16; i < bytes.size(); i++) {
    crc ^= static_cast<uint8_t>(bytes[i]);
    for (int k = 0; k < 8; k++) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x", crc ^ 0xFFFFFFFFu);
  std::ofstream(dir / "carts.xml") << "<database><game name=\"Demo\" region=\"Japan\" catalog=\"DMO-1\">"
                                   << "<cartridge crc=\"" << hex << "\"/></game></database>";
  const run_result named = cli(dir, "dump --board nrom.ad --out game.nes --reader dummy --database carts.xml");
  EXPECT_EQ(named.status, 0);
  EXPECT_NE(named.out.find("name:Demo\nregion:Japan catalog:DMO-1 revision:(none)\n"), std::string::npos)
      << named.out;
  const run_result missing = cli(dir, "dump --board nrom.ad --out game.nes --reader dummy --database none.xml");
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out.rfind("m_database not found\n", 0), 0u) << missing.out;
}

TEST_F(cli_dump, help_for_program_and_dump) {
  EXPECT_EQ(cli(dir, "--help").status, 0);
  const run_result r = cli(dir, "dump --help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--board"), std::string::npos);
}

}  // namespace
