// The flash job around its two runs: image sizes against the devices, the
// totals of the test run, the real run's outcome, a reader error raised on
// after the reader is closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_log.h"
#include "flash/flash_job.h"
#include "fake_reader.h"
#include "tests/flash/flash_fixture.h"
#include "tests/sim/rom_fill.h"
#include "tests/sim/sim_dump.h"

namespace {

struct job_fixture {
  capture_log log;
  program_request request;

  // A 32 KiB program ROM and 8 KiB character ROM; `banks` requests of 16 KiB.
  explicit job_fixture(int banks, int32_t prg_capacity = 0x20000) {
    fake_reader_reset(0xff);  // erased flash
    const std::string image = sim_temp_path("job.nes");
    test_image_write(image, {0, true, rom_fill(0x8000, 1), rom_fill(0x2000, 2)});
    request.script_path = std::to_string(banks);
    request.image_path = image;
    request.core_script = std::string(KORVU_TEST_DIR) + "/flash/fixtures/counting_core.nut";
    job_use_reader(request, &reader_fake);
    request.cpu.device.capacity = prg_capacity;
    request.ppu.device.capacity = 0x2000;
    request.log = log.sink();
  }
};

struct totals_case {
  int banks;
  bool passes;
};

class test_run_totals : public testing::TestWithParam<totals_case> {};

TEST_P(test_run_totals, must_be_whole_passes_over_the_image) {
  job_fixture f(GetParam().banks);
  EXPECT_EQ(flash_program_job(f.request), GetParam().passes) << f.log.text;
  EXPECT_EQ(f.log.has("logical error: cpu_programsize is not connected 0x00c000/0x008000\n"), GetParam().banks == 3)
      << f.log.text;
  EXPECT_EQ(fake_reader_cartridge().closed, 1);
  if (GetParam().passes) {
    EXPECT_EQ(f.request.real_run, run_outcome::succeeded);
  }
}

INSTANTIATE_TEST_SUITE_P(requests, test_run_totals,
                         testing::Values(totals_case{0, true}, totals_case{2, true}, totals_case{3, false},
                                         totals_case{4, true}));

TEST(flash_job, capacity_equal_to_the_image_passes_one_byte_less_fails_before_the_reader_opens) {
  job_fixture fits(2, 0x8000);
  EXPECT_TRUE(flash_program_job(fits.request)) << fits.log.text;
  job_fixture short_by_one(2, 0x7fff);
  EXPECT_FALSE(flash_program_job(short_by_one.request));
  EXPECT_EQ(short_by_one.log.text, "Program Flash image size is larger than target device");
  EXPECT_EQ(fake_reader_cartridge().opened, 0);
}

TEST(flash_job, a_missing_image_opens_no_reader) {
  job_fixture f(2);
  f.request.image_path = sim_temp_path("none.nes");
  EXPECT_FALSE(flash_program_job(f.request));
  EXPECT_TRUE(f.log.has("ROM image open error")) << f.log.text;
  EXPECT_EQ(fake_reader_cartridge().opened, 0);
}

TEST(flash_job, a_failed_compare_in_the_real_run_is_a_failed_run) {
  job_fixture f(2);
  f.request.compare = 1;
  fake_reader_cartridge().cpu.corrupt_at = 0xc001;
  EXPECT_TRUE(flash_program_job(f.request));
  EXPECT_EQ(f.request.real_run, run_outcome::failed);
  EXPECT_EQ(f.log.text, "Program Flash memory compare failed, offset 0x004001\n");
}

TEST(flash_job, a_reader_error_is_raised_on_once_the_reader_is_closed) {
  job_fixture f(2);
  fake_reader_cartridge().fail_every = fake_operation::status;
  fake_reader_cartridge().error_text = "reader went away";
  try {
    flash_program_job(f.request);
    ADD_FAILURE() << "no error raised";
  } catch (const job_error& error) {
    EXPECT_STREQ(error.what(), "reader went away");
  }
  EXPECT_EQ(fake_reader_cartridge().opened, fake_reader_cartridge().closed);
  EXPECT_EQ(f.log.text.find("reader went away"), std::string::npos) << "reported by the worker, not the script";
}

std::vector<std::string> catalogue() {
  std::vector<std::string> names;
  flash_device_list({&names, nullptr,
                     [](void* list, const char* name) {
                       if (list) static_cast<std::vector<std::string>*>(list)->push_back(name);
                     }},
                    KORVU_DATA_DIR "/flashdevice.nut");
  return names;
}

struct dummy_board {
  const char* board;
  int mapper;
  int32_t prg_reach;
  int32_t chr_reach;  // 0: CHR RAM
};

class dummy_reader : public testing::TestWithParam<dummy_board> {};

// Every flash job runs to its end without hardware, on every shipped flash
// board with every device it can command, and says what it did not check.
TEST_P(dummy_reader, runs_every_flash_job_to_success) {
  const dummy_board& b = GetParam();
  const std::string image = sim_temp_path("dummy.nes");
  test_image_write(image, {b.mapper, true, rom_fill(0x8000, 3), rom_fill(b.chr_reach ? 0x2000 : 0, 4)});
  for (const std::string& name : catalogue()) {
    flash_device device;
    ASSERT_TRUE(flash_device_load(name.c_str(), device, KORVU_DATA_DIR "/flashdevice.nut"));
    const bool commanded =
        (device.command_mask & ~b.prg_reach) == 0 && (!b.chr_reach || (device.command_mask & ~b.chr_reach) == 0);
    if (!commanded && b.chr_reach) continue;
    const program_outcome run =
        program_image({b.board, name, name, transfer_mode::top, transfer_mode::top, true, &reader_dummy}, image);
    if (!commanded) {
      EXPECT_NE(run.log.find("cannot command the program flash " + name), std::string::npos) << run.log;
      continue;
    }
    EXPECT_EQ(run.real_run, run_outcome::succeeded) << b.board << " " << name << "\n" << run.log;
    for (const char* skipped :
         {"Program Flash identity check skipped: the dummy reader has no chip\n",
          "read-back skipped: the dummy reader has no chips\n", "programmed (dummy reader: nothing was checked)\n"})
      EXPECT_NE(run.log.find(skipped), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("CALLSTACK"), std::string::npos) << run.log;
  }
}

INSTANTIATE_TEST_SUITE_P(boards, dummy_reader,
                         testing::Values(dummy_board{"nrom_flash.af", 0, 0x7fff, 0x1fff},
                                         dummy_board{"mmc3_flash.af", 4, 0x7ff, 0x3ffff},
                                         dummy_board{"unrom512.af", 30, 0x3fff, 0}));

}  // namespace
