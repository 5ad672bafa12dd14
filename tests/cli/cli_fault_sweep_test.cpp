// Every job of korvu-cli losing its reader at a request, and killed at any
// moment: it fails, the files it writes are whole or untouched, nothing
// temporary stays, and the next job works.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "cli_run.h"
#include "tests/sim/rom_fill.h"

namespace {

namespace fs = std::filesystem;

struct job_case {
  const char* name;
  const char* arguments;  // run in the folder below
  const char* output;     // the file the job writes, which must stay whole
  size_t output_size;
};

const job_case jobs[] = {
    {"dump", "dump --board nrom.ad --out out.nes --reader sim:game.nes", "out.nes", 16 + 0x8000 + 0x2000},
    {"ram-read", "ram-read --board nrom_ram.ae --out out.sav --reader sim:game.nes", "out.sav", 0x2000},
    {"ram-write", "ram-write --board nrom_ram.ae --in in.sav --no-backup --reader sim:game.nes", "game.sav", 0x2000},
    {"program",
     "program --board nrom_flash.af --image game.nes --prg-device SST39SF010A --chr-device AM29F010B "
     "--reader sim:cart.cart",
     "cart.prg", 0x20000},
};

struct fault_sweep : ::testing::TestWithParam<job_case> {
  fs::path dir = fs::temp_directory_path() / ("korvu-sweep-" + std::to_string(::getpid()) + "-" + GetParam().name);
  std::set<std::string> before;

  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name : {"dumpcore.nut", "programcore.nut", "flashdevice.nut", "nrom.ad", "nrom_ram.ae",
                             "nrom_flash.af"})
      fs::copy_file(fs::path(KORVU_DATA_DIR) / name, dir / name);
    // NROM, 32 KiB + 8 KiB, with a battery.
    std::ofstream image(dir / "game.nes", std::ios::binary);
    const uint8_t header[16] = {'N', 'E', 'S', 0x1a, 2, 1, 0x03, 0};
    image.write(reinterpret_cast<const char*>(header), 16);
    const std::vector<uint8_t> rom = rom_fill(0xa000, 9);
    image.write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
    image.close();
    put("game.sav", rom_fill(0x2000, 3));
    put("in.sav", rom_fill(0x2000, 4));
    ASSERT_EQ(cli(dir, "sim new-cart cart.cart --prg-chip SST39SF010A --chr-chip AM29F010B --time-scale 0").status, 0);
    // The output as an earlier job left it: a failed job must not truncate it.
    if (!fs::exists(dir / GetParam().output)) put(GetParam().output, rom_fill(GetParam().output_size, 5));
    before = names();
  }
  void TearDown() override { fs::remove_all(dir); }

  void put(const std::string& name, const std::vector<uint8_t>& data) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  }
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) found.insert(entry.path().filename().string());
    return found;
  }
  size_t readbacks() const {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
      count += entry.path().filename().string().starts_with("korvu-readback-");
    return count;
  }
  // The job, its virtual reader failing control transfer `fail_at` (-1: none).
  run_result job(int fail_at) {
    if (fail_at < 0) ::unsetenv("KORVU_SIM_FAIL_AT");
    else ::setenv("KORVU_SIM_FAIL_AT", std::to_string(fail_at).c_str(), 1);
    const run_result r = cli(dir, GetParam().arguments);
    ::unsetenv("KORVU_SIM_FAIL_AT");
    return r;
  }
  // Whole: what an earlier job left, or what this one wrote completely.
  void expect_whole(const std::string& when) {
    EXPECT_EQ(names(), before) << when;  // no temporary file, no partial output
    std::error_code error;
    EXPECT_EQ(fs::file_size(dir / GetParam().output, error), GetParam().output_size) << when;
  }
};

TEST_P(fault_sweep, reader_lost_at_any_request_fails_and_loses_nothing) {
  const size_t readbacks_before = readbacks();
  // Request by request at the start (opening, connection test), then in strides
  // through the transfers, until the job has fewer requests than the fault's index.
  int tried = 0;
  for (int k = 0; tried < 400; k += k < 24 ? 1 : 1 + k / 6, ++tried) {
    const run_result r = job(k);
    if (r.status == 0) break;
    EXPECT_EQ(r.status, 1) << "request " << k << "\n" << r.out;
    EXPECT_NE(r.out.find("error sending control message"), std::string::npos) << "request " << k << "\n" << r.out;
    expect_whole("request " + std::to_string(k));
    const run_result next = job(-1);
    ASSERT_EQ(next.status, 0) << "after request " << k << "\n" << next.out;
    expect_whole("the job after request " + std::to_string(k));
  }
  EXPECT_GT(tried, 20);
  EXPECT_LT(tried, 400) << "the job never got past its faults";
  EXPECT_EQ(readbacks(), readbacks_before);
}

TEST_P(fault_sweep, killed_at_any_moment_leaves_nothing_behind) {
  std::mt19937 random(1234);
  const size_t readbacks_before = readbacks();
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::chdir(dir.c_str());
      ::execl("/bin/sh", "sh", "-c",
              (std::string("exec ") + KORVU_CLI + " " + GetParam().arguments + " --sim-latency 1 >/dev/null 2>&1")
                  .c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 400));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Killed between naming its new contents and the rename, a job leaves a
    // temporary beside the file; the file itself is whole.
    for (const std::string& name : names()) {
      if (before.contains(name)) continue;
      EXPECT_NE(name.find(".korvu-"), std::string::npos) << name << ", killed in round " << round;
    }
    std::error_code error;
    EXPECT_EQ(fs::file_size(dir / GetParam().output, error), GetParam().output_size) << "killed in round " << round;
    // The killed process's lock on the virtual cartridge went with it, and the
    // next save of the file removes what the killed one left.
    const run_result next = job(-1);
    ASSERT_EQ(next.status, 0) << "after round " << round << "\n" << next.out;
    expect_whole("the job after round " + std::to_string(round));
  }
  EXPECT_EQ(readbacks(), readbacks_before);
}

INSTANTIATE_TEST_SUITE_P(jobs, fault_sweep, ::testing::ValuesIn(jobs),
                         [](const ::testing::TestParamInfo<job_case>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
