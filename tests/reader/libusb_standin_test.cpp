// The libusb transport end to end: korvu-cli with the USB reader, its libusb
// calls answered by a stand-in library that drives a virtual reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli_run.h"
#include "tests/sim/rom_fill.h"

namespace {

namespace fs = std::filesystem;

// Prepares a folder with the scripts and an iNES image, runs korvu-cli there as a separate
// process, and compares the file it writes with the bytes that went into the image.
struct libusb_standin : ::testing::Test {
  // Process id and test name keep tests that run at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("korvu-standin-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::vector<uint8_t> prg = rom_fill(0x8000, 7), chr = rom_fill(0x2000, 8);

  void SetUp() override {
    fs::create_directories(dir);
    for (const char* script : {"nrom.ad", "dumpcore.nut"}) fs::copy_file(fs::path(KORVU_DATA_DIR) / script, dir / script);
    std::ofstream image(dir / "cart.nes", std::ios::binary);
    // iNES counts PRG in 16 KiB and CHR in 8 KiB units, so 2 and 1 must match the 0x8000 and
    // 0x2000 bytes above. The unnamed header bytes are zero.
    const char header[16] = {'N', 'E', 'S', 0x1a, 2, 1, 0x01};
    image.write(header, sizeof header);
    image.write(reinterpret_cast<const char*>(prg.data()), std::streamsize(prg.size()));
    image.write(reinterpret_cast<const char*>(chr.data()), std::streamsize(chr.size()));
  }
  void TearDown() override { fs::remove_all(dir); }

  // korvu-cli with the stand-in in place of the USB library; `environment`
  // chooses the bus.
  run_result dump(const std::string& environment, const std::string& options = "") {
    // KORVU_STANDIN outside the quotes is a macro with the library's path; inside the environment
    // strings it is the variable naming the image. Going through env confines the preload to the
    // child, and the ASan option lets a sanitized build start although another library is loaded
    // before its runtime.
    return shell(dir, "env LD_PRELOAD=" KORVU_STANDIN " ASAN_OPTIONS=verify_asan_link_order=0 " + environment +
                          " " KORVU_CLI " dump --board nrom.ad --out out.nes --reader usb " + options);
  }

  std::vector<uint8_t> dumped() const {
    // A missing file gives an empty vector, which the size check in the caller then reports.
    std::ifstream in(dir / "out.nes", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(libusb_standin, dumps_the_cartridge_through_the_librarys_calls) {
  struct bus_case {
    const char* environment;
    const char* what;
  };
  const bus_case cases[] = {
      {"KORVU_STANDIN=cart.nes", "string descriptors through the library"},
      {"KORVU_STANDIN=cart.nes KORVU_STANDIN_NO_STRINGS=1", "string descriptors asked for directly"},
  };
  for (const bus_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the second case could pass on the file left by the first.
    fs::remove(dir / "out.nes");
    const run_result r = dump(c.environment);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<uint8_t> image = dumped();
    // Must stop the test on a mismatch, as the comparisons below index into the image unchecked.
    // The expected size is 16 + 32768 + 8192 = 40976 bytes, with CHR starting at 32784.
    ASSERT_EQ(image.size(), 16 + prg.size() + chr.size()) << r.out;
    EXPECT_TRUE(std::equal(prg.begin(), prg.end(), image.begin() + 16)) << "PRG differs";
    EXPECT_TRUE(std::equal(chr.begin(), chr.end(), image.begin() + 16 + long(prg.size()))) << "CHR differs";
  }
}

TEST_F(libusb_standin, failures_carry_the_librarys_text_and_write_nothing) {
  struct failure_case {
    const char* environment;
    const char* options;
    const char* message;
  };
  // The rows are an empty bus, a device whose manufacturer does not match, and a transfer that
  // fails after the dump is under way.
  const failure_case cases[] = {
      {"", "", "reader open error"},
      {"KORVU_STANDIN=cart.nes", "--usb-manufacturer nobody", "reader open error"},
      {"KORVU_STANDIN=cart.nes KORVU_STANDIN_FAIL_AT=40", "", "Connection timed out"},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.environment + std::string(" ") + c.options);
    const run_result r = dump(c.environment, c.options);
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    // Holds for the last row too, where the failure comes from a transfer and not from opening the
    // reader.
    EXPECT_FALSE(fs::exists(dir / "out.nes"));
  }
}

}  // namespace
