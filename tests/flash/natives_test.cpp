// The flash natives on the fake flash reader: command addresses, the test
// run's ranges, the programming loop, read-back and its skips, erase waits.
#include <gtest/gtest.h>

#include <chrono>

#include "fake_reader.h"
#include "tests/flash/native_fixture.h"
#include "tests/sim/rom_fill.h"

namespace {

struct command_case {
  const char* call;
  int32_t flash_region::*field;
  int32_t address;
};

class command_address : public testing::TestWithParam<command_case> {};

TEST_P(command_address, lands_where_the_window_maps_it) {
  native_fixture f;
  f.request.cpu.config_pending = 0;
  ASSERT_TRUE(f.run(false, GetParam().call)) << f.log.text;
  EXPECT_EQ(f.request.cpu.*GetParam().field, GetParam().address);
  EXPECT_EQ(f.request.cpu.config_pending, 1);
}

INSTANTIATE_TEST_SUITE_P(
    windows, command_address,
    testing::Values(command_case{"cpu_command(d, 0x2aa, 0x8000, 0x4000);", &flash_region::command_2aaa, 0x82aa},
                    command_case{"cpu_command(d, 0x2aaa, 0x8000, 0x4000);", &flash_region::command_2aaa, 0xaaaa},
                    command_case{"cpu_command(d, 0x5555, 0x8000, 0x4000);", &flash_region::command_5555, 0x9555},
                    command_case{"cpu_command(d, 0x555, 0xc000, 0x4000);", &flash_region::command_5555, 0xc555},
                    command_case{"cpu_command(d, 0x0000, 0xa000, 0x0800);", &flash_region::command_0000, 0xa000}));

TEST(command_address, unknown_number_raises_and_stores_nothing) {
  native_fixture f;
  f.request.cpu.config_pending = 0;
  EXPECT_FALSE(f.run(false, "cpu_command(d, 0x1234, 0x8000, 0x4000);"));
  EXPECT_TRUE(f.log.has("unknown command address"));
  EXPECT_EQ(f.request.cpu.command_0000 | f.request.cpu.command_2aaa | f.request.cpu.command_5555, 0);
  EXPECT_EQ(f.request.cpu.config_pending, 0);
}

struct range_case {
  const char* call;
  int32_t counted;      // 0: the request fails
  const char* message;  // printed when it fails
};

class test_run_range : public testing::TestWithParam<range_case> {};

TEST_P(test_run_range, checks_length_then_address) {
  native_fixture f;
  const bool passes = GetParam().counted > 0;
  EXPECT_EQ(f.run(false, GetParam().call), passes) << f.log.text;
  EXPECT_EQ(f.request.cpu.counted + f.request.ppu.counted, GetParam().counted);
  if (!passes) {
    EXPECT_TRUE(f.log.has(GetParam().message)) << f.log.text;
    EXPECT_TRUE(f.log.has("script logical error")) << f.log.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    requests, test_run_range,
    testing::Values(range_case{"cpu_program(d, 0xc000, 0x4000);", 0x4000, ""},
                    range_case{"cpu_program(d, 0x8000, 0x8000);", 0, "length range must be 0x000100 to 0x004000"},
                    range_case{"cpu_program(d, 0xc100, 0x4000);", 0, "address range must be 0x008000 to 0x00ffff"},
                    range_case{"cpu_program(d, 0x7f00, 0x100);", 0, "address range must be 0x008000 to 0x00ffff"},
                    range_case{"ppu_program(d, 0x1f00, 0x100);", 0x100, ""},
                    range_case{"ppu_program(d, 0x1f01, 0x100);", 0, "address range must be 0x000000 to 0x001fff"},
                    range_case{"ppu_program(d, 0x0000, 0xff);", 0, "length range must be 0x000100 to 0x002000"}));

// A test run that loops past what any board holds stops before its count wraps.
TEST(test_run_range, requests_adding_up_past_2_gib_end_the_run) {
  native_fixture f;
  EXPECT_FALSE(f.run(false, "for (local i = 0; i <= 0x20000; i++) cpu_program(d, 0xc000, 0x4000);"));
  EXPECT_TRUE(f.log.has("program requests add up to more than 2 GiB")) << f.log.text;
  EXPECT_EQ(f.request.cpu.counted, 0x7fffc000);  // the last request that still fitted
}

// Runs both chips' requests through program_main, as the core script does.
std::string programming(const std::string& cpu_requests, const std::string& ppu_requests) {
  return "local c = newthread(function(d) {" + cpu_requests + "});\n" + "local p = newthread(function(d) {" +
         ppu_requests + "});\n" + "c.call(d); p.call(d); program_main(d, c, p);";
}

TEST(program_main, programs_both_chips_and_wakes_each_thread_in_order) {
  native_fixture f;
  f.image(rom_fill(0x8000, 1), rom_fill(0x2000, 2), true);
  ASSERT_TRUE(f.run(true, programming("cpu_program(d, 0x8000, 0x4000); cpu_program(d, 0xc000, 0x4000);",
                                      "ppu_program(d, 0x0000, 0x2000);")))
      << f.log.text;
  fake_cartridge& fake = fake_reader_cartridge();
  EXPECT_TRUE(std::equal(f.prg.begin(), f.prg.end(), fake.cpu.bytes.begin() + 0x8000));
  EXPECT_TRUE(std::equal(f.chr.begin(), f.chr.end(), fake.ppu.bytes.begin()));
  EXPECT_EQ(fake.cpu.configs, 1);  // once, before the first request
  EXPECT_TRUE(fake.cpu.skip_blank.front());
}

TEST(program_main, offset_wraps_by_remainder_for_an_image_that_is_not_a_power_of_two) {
  native_fixture f;
  f.image(rom_fill(0xc000, 3), rom_fill(0x2000, 4), true);
  // 64 KiB requested from a 48 KiB image: the last 16 KiB are the image's start again.
  std::string requests;
  for (int bank = 0; bank < 4; ++bank) requests += "cpu_program(d, 0x8000, 0x4000);";
  ASSERT_TRUE(f.run(true, programming(requests, ""))) << f.log.text;
  EXPECT_EQ(f.request.cpu.offset, 0x4000);
  // The last request wrote the image's first bank at $8000.
  EXPECT_TRUE(std::equal(f.prg.begin(), f.prg.begin() + 0x4000, fake_reader_cartridge().cpu.bytes.begin() + 0x8000));
}

TEST(program_main, a_reader_that_takes_more_than_remains_ends_the_request) {
  native_fixture f;
  f.image(rom_fill(0x8000, 5), rom_fill(0x2000, 6), false);
  fake_reader_cartridge().cpu.consumed = 512;
  ASSERT_TRUE(f.run(true, programming("cpu_program(d, 0x8000, 0x100); cpu_program(d, 0x9000, 0x100);", "")));
  EXPECT_EQ(fake_reader_cartridge().cpu.programs, (std::vector<int32_t>{0x8000, 0x9000}));
}

TEST(program_main, an_idle_chip_gets_nothing_while_busy) {
  native_fixture f;
  f.image(rom_fill(0x8000, 7), rom_fill(0x2000, 8), true);
  fake_reader_cartridge().ppu.busy = {1, 1, 1, 1, 1};
  ASSERT_TRUE(f.run(true, programming("cpu_program(d, 0x8000, 0x200);", "ppu_program(d, 0x0000, 0x100);")));
  // The program chip finished (two blocks and the wake) while the character chip was still busy.
  EXPECT_EQ(fake_reader_cartridge().cpu.programs.size(), 2u);
  EXPECT_EQ(fake_reader_cartridge().ppu.programs.size(), 1u);
  EXPECT_GE(fake_reader_cartridge().status_polls, 7);
}

// Programs, then runs the same requests again from the main flow after
// read_back_begin, as the core script does.
std::string programmed_and_read_back(const std::string& cpu_requests, const std::string& ppu_requests) {
  return programming(cpu_requests, ppu_requests) + "\nread_back_begin(d);\n" + cpu_requests + ppu_requests;
}

const std::string two_banks = "cpu_program(d, 0x8000, 0x4000); cpu_program(d, 0xc000, 0x4000);";

TEST(read_back, with_compare_the_first_difference_names_the_chip_and_its_offset_and_ends_the_run) {
  native_fixture f;
  f.image(rom_fill(0x8000, 9), rom_fill(0x2000, 10), true);
  f.request.compare = 1;
  fake_reader_cartridge().cpu.corrupt_at = 0xc010;
  EXPECT_FALSE(f.run(true, programmed_and_read_back(two_banks, "ppu_program(d, 0x0000, 0x2000);")));
  EXPECT_EQ(f.log.text, "Program Flash memory compare failed, offset 0x004010\n");  // alone, no call stack
  EXPECT_EQ(fake_reader_cartridge().ppu.reads, 0);
}

struct blank_case {
  bool erase_require;
  int32_t corrupt_at;  // -1: none
  bool fails;
};

class blank_image : public testing::TestWithParam<blank_case> {};

// The blank skip leaves erased pages unwritten; compare still reads them.
TEST_P(blank_image, is_read_back_whole_with_compare) {
  native_fixture f;
  f.image(std::vector<uint8_t>(0x8000, 0xff), rom_fill(0x2000, 11), GetParam().erase_require);
  f.request.compare = 1;
  fake_reader_cartridge().cpu.corrupt_at = GetParam().corrupt_at;
  EXPECT_EQ(f.run(true, programmed_and_read_back("cpu_program(d, 0x8000, 0x1000);", "")), !GetParam().fails)
      << f.log.text;
  EXPECT_EQ(fake_reader_cartridge().cpu.reads, 1);
  EXPECT_EQ(f.log.has("Program Flash memory compare failed, offset 0x000ff0\n"), GetParam().fails) << f.log.text;
}

INSTANTIATE_TEST_SUITE_P(devices, blank_image,
                         testing::Values(blank_case{true, -1, false}, blank_case{true, 0x8ff0, true},
                                         blank_case{false, 0x8ff0, true}));

struct sample_case {
  int32_t corrupt_at;   // -1: none
  const char* message;  // empty: passes
};

class sample_without_compare : public testing::TestWithParam<sample_case> {};

// Three requests, the first blank: without compare each request has a page
// the image fills and one it leaves blank (if any) read back.
TEST_P(sample_without_compare, reads_a_filled_and_a_blank_page_of_every_request) {
  const sample_case& c = GetParam();
  native_fixture f;
  std::vector<uint8_t> prg = rom_fill(0x8000, 22);
  std::fill(prg.begin(), prg.begin() + 0x1000, 0xff);
  f.image(prg, rom_fill(0x2000, 23), true);
  fake_reader_cartridge().cpu.corrupt_at = c.corrupt_at;
  const std::string requests = "for (local a = 0x8000; a < 0xb000; a += 0x1000) cpu_program(d, a, 0x1000);";
  EXPECT_EQ(f.run(true, programmed_and_read_back(requests, "")), !*c.message) << f.log.text;
  if (*c.message) {
    EXPECT_EQ(f.log.text, c.message);
  } else {
    EXPECT_EQ(fake_reader_cartridge().cpu.reads, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    pages, sample_without_compare,
    testing::Values(
        sample_case{-1, ""},
        sample_case{0x90ff, "Program Flash check failed, offset 0x0010ff: the chip does not hold the image\n"},
        sample_case{0x9100, ""},
        sample_case{0x8010, "Program Flash check failed, offset 0x000010: the chip does not hold the image\n"}));

// The character flash is one request whose first page is blank: a chip
// that took nothing must still be found without compare.
TEST(read_back, without_compare_finds_a_chip_that_took_nothing) {
  native_fixture f;
  std::vector<uint8_t> chr = rom_fill(0x2000, 30);
  std::fill(chr.begin(), chr.begin() + 0x100, 0xff);
  f.image(rom_fill(0x8000, 31), chr, true);
  fake_reader_cartridge().ppu.takes_nothing = true;
  EXPECT_FALSE(f.run(true, programmed_and_read_back("", "ppu_program(d, 0x0000, 0x2000);")));
  EXPECT_EQ(f.log.text, "Charcter Flash check failed, offset 0x000100: the chip does not hold the image\n");
}

// A chip with one address line fewer than the device: the second bank
// overwrites the first, and each request read back at once would pass.
TEST(read_back, without_compare_finds_a_chip_smaller_than_the_device) {
  native_fixture f;
  f.image(rom_fill(0x8000, 24), rom_fill(0x2000, 25), true);
  fake_reader_cartridge().cpu.address_mask = 0xbfff;
  EXPECT_FALSE(f.run(true, programmed_and_read_back(two_banks, "")));
  EXPECT_EQ(f.log.text, "Program Flash check failed, offset 0x000000: the chip does not hold the image\n");
}

TEST(read_back, starts_over_at_the_image_start_and_counts_nothing_in_the_test_run) {
  native_fixture f;
  EXPECT_TRUE(f.run(false, two_banks + "read_back_begin(d);" + two_banks));
  EXPECT_EQ(f.request.cpu.counted, 0x8000);
}

TEST(read_back, is_not_made_after_a_thread_failed) {
  native_fixture f;
  f.image(rom_fill(0x8000, 26), rom_fill(0x2000, 27), true);
  EXPECT_FALSE(
      f.run(true, programmed_and_read_back("cpu_program(d, 0x8000, 0x100); throw \"board script broke\";", "")));
  EXPECT_EQ(fake_reader_cartridge().cpu.reads, 0);
}

struct identity_case {
  uint8_t answer[2];
  const char* message;  // empty: the chip is the device
};

class identity : public testing::TestWithParam<identity_case> {};

TEST_P(identity, is_compared_with_the_chosen_device_and_a_mismatch_names_both) {
  native_fixture f;
  f.request.cpu.device.name = "W29C020";
  f.request.cpu.device.id_manufacurer = 0xda;
  f.request.cpu.device.id_device = 0x45;
  f.request.device_table = KORVU_DATA_DIR "/flashdevice.nut";
  std::copy(std::begin(GetParam().answer), std::end(GetParam().answer), fake_reader_cartridge().cpu.id);
  EXPECT_EQ(f.run(true, "cpu_identify(d); cpu_erase(d);"), !*GetParam().message);
  EXPECT_EQ(f.log.text, GetParam().message);
  EXPECT_EQ(fake_reader_cartridge().cpu.configs, *GetParam().message ? 1 : 2);  // the refused job erases nothing
}

INSTANTIATE_TEST_SUITE_P(
    answers, identity,
    testing::Values(identity_case{{0xda, 0x45}, ""},
                    identity_case{{0x1f, 0xd5},
                                  "Program Flash: the chip answers the IDs 0x1f 0xd5 (AT29C010A), not those of the "
                                  "chosen W29C020 (0xda 0x45); nothing was erased\n"},
                    identity_case{{0x01, 0xa4},
                                  "Program Flash: the chip answers the IDs 0x01 0xa4 (AM29F040 or AM29F040B), not "
                                  "those of the chosen W29C020 (0xda 0x45); nothing was erased\n"},
                    identity_case{{0xff, 0xff},
                                  "Program Flash: the chip answers the IDs 0xff 0xff (no device of the table), not "
                                  "those of the chosen W29C020 (0xda 0x45); nothing was erased\n"}));

struct never_ready_case {
  const char* script;
};

class never_ready : public testing::TestWithParam<never_ready_case> {};

// A chip that stays busy ends the job after its datasheet time with a
// generous factor (here the floor of one second), naming the chip.
TEST_P(never_ready, ends_the_job_naming_the_chip) {
  native_fixture f;
  f.image(rom_fill(0x8000, 28), rom_fill(0x2000, 29), true);
  f.request.cpu.device.name = "SST39SF010A";
  f.request.cpu.device.erase_wait = 20;
  fake_reader_cartridge().cpu.busy_for_ever = true;
  fake_reader_cartridge().ppu.busy_for_ever = true;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(f.run(true, GetParam().script));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(
      f.log.has("Program Flash SST39SF010A did not become ready within 1000 ms (its datasheet erase time is 20 ms)\n"))
      << f.log.text;
}

INSTANTIATE_TEST_SUITE_P(polls, never_ready,
                         testing::Values(never_ready_case{"cpu_erase(d); erase_wait(d);"},
                                         never_ready_case{
                                             "cpu_erase(d); local c = newthread(function(d) { cpu_program(d, 0x8000, "
                                             "0x100); }); c.call(d); program_main(d, c, newthread(function() {}));"},
                                         never_ready_case{"read_back_begin(d);"}));

TEST(program_main, a_zero_length_request_is_done_at_once) {
  native_fixture f;
  f.image(rom_fill(0x8000, 12), rom_fill(0x2000, 13), true);
  f.request.compare = 1;
  ASSERT_TRUE(f.run(true, programming("cpu_program(d, 0x8000, 0);", "")));
  EXPECT_TRUE(fake_reader_cartridge().cpu.programs.empty());
  EXPECT_EQ(fake_reader_cartridge().cpu.reads, 0);
}

TEST(program_main, a_program_request_from_the_main_flow_is_refused) {
  native_fixture f;
  f.image(rom_fill(0x8000, 14), rom_fill(0x2000, 15), true);
  EXPECT_FALSE(f.run(true, "cpu_program(d, 0x8000, 0x4000);"));
  EXPECT_TRUE(f.log.has("program requests must be made from a script thread")) << f.log.text;
  EXPECT_TRUE(fake_reader_cartridge().cpu.programs.empty());
}

TEST(program_main, a_thread_that_raises_fails_the_run_and_the_other_chip_goes_on) {
  native_fixture f;
  f.image(rom_fill(0x8000, 16), rom_fill(0x2000, 17), true);
  ASSERT_TRUE(f.run(true, programming("cpu_program(d, 0x8000, 0x100); throw \"board script broke\";",
                                      "ppu_program(d, 0x0000, 0x2000);")));
  EXPECT_TRUE(f.log.has("board script broke")) << f.log.text;
  EXPECT_TRUE(f.request.verify_failed);
  EXPECT_TRUE(std::equal(f.chr.begin(), f.chr.end(), fake_reader_cartridge().ppu.bytes.begin()));
}

TEST(program_main, wants_two_threads) {
  native_fixture f;
  EXPECT_FALSE(f.run(true, "program_main(d, 1, 2);"));
  EXPECT_TRUE(f.log.has("thread error"));
  EXPECT_FALSE(f.run(true, "program_main(d, newthread(function() {}));"));
  EXPECT_TRUE(f.log.has("argument number error"));
}

TEST(erase, only_chips_that_need_it_are_erased) {
  native_fixture f;
  f.image(rom_fill(0x8000, 18), rom_fill(0x2000, 19), false);
  f.request.cpu.device.erase_require = true;
  ASSERT_TRUE(f.run(true, "cpu_erase(d); ppu_erase(d);"));
  EXPECT_EQ(fake_reader_cartridge().cpu.erases, 1);
  EXPECT_EQ(fake_reader_cartridge().ppu.erases, 0);
  EXPECT_EQ(fake_reader_cartridge().ppu.configs, 1);  // the configuration still goes
}

class erase_check : public testing::TestWithParam<int32_t> {};

// The fake's erase erases nothing: a byte left anywhere in the page read fails the run.
TEST_P(erase_check, a_chip_that_still_holds_data_after_its_erase_fails_the_run) {
  native_fixture f;
  f.image(rom_fill(0x8000, 20), rom_fill(0x2000, 21), true);
  f.request.cpu.command_0000 = 0x8000;
  fake_reader_cartridge().cpu.bytes[size_t(GetParam())] = 0x12;
  EXPECT_FALSE(f.run(true, "cpu_erase(d); ppu_erase(d); erase_wait(d);\n" +
                               programming("cpu_program(d, 0x8000, 0x4000);", "ppu_program(d, 0x0000, 0x2000);")));
  EXPECT_EQ(f.log.text, "Program Flash erase failed\n");
  EXPECT_TRUE(fake_reader_cartridge().cpu.programs.empty());
}

INSTANTIATE_TEST_SUITE_P(cells, erase_check, testing::Values(0x8003, 0x80ff));

TEST(erase, wait_ends_when_one_chip_is_idle) {
  native_fixture f;
  fake_reader_cartridge().cpu.busy = {1, 1, 1, 1, 1, 1};
  fake_reader_cartridge().ppu.busy = {1, 0};
  ASSERT_TRUE(f.run(true, "erase_wait(d);"));
  EXPECT_EQ(fake_reader_cartridge().status_polls, 2);
}

struct mirroring_case {
  uint8_t vram;
  int32_t image_mirroring;
  const char* warning;  // empty: none
};

class mirroring_check : public testing::TestWithParam<mirroring_case> {};

TEST_P(mirroring_check, warns_when_the_wiring_differs) {
  native_fixture f;
  fake_reader_cartridge().vram = GetParam().vram;
  f.request.mirroring = GetParam().image_mirroring;
  ASSERT_TRUE(f.run(false, "vram_mirrorfind(d);"));
  if (*GetParam().warning) {
    EXPECT_EQ(f.log.text, std::string("warning: vram connection is unmmacted\n") + GetParam().warning);
  } else {
    EXPECT_EQ(f.log.text, "");
  }
}

INSTANTIATE_TEST_SUITE_P(codes, mirroring_check,
                         testing::Values(mirroring_case{12, 1, "cartridge:H romimage:V\n"}, mirroring_case{5, 1, ""},
                                         mirroring_case{9, 0, ""}, mirroring_case{10, 0, "cartridge:V romimage:H\n"},
                                         mirroring_case{0, 1, "cartridge:? romimage:V\n"}));

}  // namespace
