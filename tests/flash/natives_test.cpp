// The flash natives on the fake flash reader: command addresses, the test
// run's ranges, the programming loop, read-back and its skips, erase waits.
#include <gtest/gtest.h>

#include "tests/flash/flash_fake_reader.h"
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
                    range_case{"cpu_program(d, 0xc100, 0x4000);", 0,
                               "address range must be 0x008000 to 0x00ffff"},
                    range_case{"cpu_program(d, 0x7f00, 0x100);", 0, "address range must be 0x008000 to 0x00ffff"},
                    range_case{"ppu_program(d, 0x1f00, 0x100);", 0x100, ""},
                    range_case{"ppu_program(d, 0x1f01, 0x100);", 0, "address range must be 0x000000 to 0x001fff"},
                    range_case{"ppu_program(d, 0x0000, 0xff);", 0, "length range must be 0x000100 to 0x002000"}));

// Runs both chips' requests through program_main, as the core script does.
std::string programming(const std::string& cpu_requests, const std::string& ppu_requests) {
  return "local c = newthread(function(d) {" + cpu_requests + "});\n" +
         "local p = newthread(function(d) {" + ppu_requests + "});\n" +
         "c.call(d); p.call(d); program_main(d, c, p);";
}

TEST(program_main, programs_both_chips_and_wakes_each_thread_in_order) {
  native_fixture f;
  f.image(rom_fill(0x8000, 1), rom_fill(0x2000, 2), true);
  ASSERT_TRUE(f.run(true, programming("cpu_program(d, 0x8000, 0x4000); cpu_program(d, 0xc000, 0x4000);",
                                      "ppu_program(d, 0x0000, 0x2000);")))
      << f.log.text;
  fake_flash& fake = fake_flash_state();
  EXPECT_TRUE(std::equal(f.prg.begin(), f.prg.end(), fake.cpu.memory.begin() + 0x8000));
  EXPECT_TRUE(std::equal(f.chr.begin(), f.chr.end(), fake.ppu.memory.begin()));
  EXPECT_EQ(f.request.cpu.programmed, 0x8000);
  EXPECT_EQ(f.request.ppu.programmed, 0x2000);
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
  EXPECT_EQ(f.request.cpu.compare_offset, 0x0000);
  // The last request wrote the image's first bank at $8000.
  EXPECT_TRUE(std::equal(f.prg.begin(), f.prg.begin() + 0x4000, fake_flash_state().cpu.memory.begin() + 0x8000));
}

TEST(program_main, a_reader_that_takes_more_than_remains_ends_the_request) {
  native_fixture f;
  f.image(rom_fill(0x8000, 5), rom_fill(0x2000, 6), false);
  fake_flash_state().cpu.consumed = 512;
  ASSERT_TRUE(f.run(true, programming("cpu_program(d, 0x8000, 0x100); cpu_program(d, 0x9000, 0x100);", "")));
  EXPECT_EQ(fake_flash_state().cpu.programs, (std::vector<int32_t>{0x8000, 0x9000}));
}

TEST(program_main, an_idle_chip_gets_nothing_while_busy) {
  native_fixture f;
  f.image(rom_fill(0x8000, 7), rom_fill(0x2000, 8), true);
  fake_flash_state().ppu.busy = {1, 1, 1, 1, 1};
  ASSERT_TRUE(f.run(true, programming("cpu_program(d, 0x8000, 0x200);", "ppu_program(d, 0x0000, 0x100);")));
  // The program chip finished (two blocks and the wake) while the character chip was still busy.
  EXPECT_EQ(fake_flash_state().cpu.programs.size(), 2u);
  EXPECT_EQ(fake_flash_state().ppu.programs.size(), 1u);
  EXPECT_GE(fake_flash_state().status_polls, 7);
}

TEST(program_main, a_failed_compare_ends_both_threads_and_names_the_chip_and_offset) {
  native_fixture f;
  f.image(rom_fill(0x8000, 9), rom_fill(0x2000, 10), true);
  f.request.compare = 1;
  fake_flash_state().cpu.corrupt_at = 0xc010;
  ASSERT_TRUE(f.run(true, programming("cpu_program(d, 0x8000, 0x4000); cpu_program(d, 0xc000, 0x4000);",
                                      "for (local i = 0; i < 64; i++) ppu_program(d, 0x0000, 0x400);")));
  EXPECT_TRUE(f.log.has("Program Flash memory compare failed, offset 0x008000\n")) << f.log.text;
  EXPECT_TRUE(f.request.verify_failed);
  EXPECT_LT(f.request.ppu.programmed, 0x10000);  // the character chip had requests left
}

struct blank_case {
  bool erase_require;
  int reads;
};

class blank_request : public testing::TestWithParam<blank_case> {};

TEST_P(blank_request, is_read_back_only_on_chips_that_were_not_erased) {
  native_fixture f;
  f.image(std::vector<uint8_t>(0x8000, 0xff), rom_fill(0x2000, 11), GetParam().erase_require);
  f.request.compare = 1;
  ASSERT_TRUE(f.run(true, programming("cpu_program(d, 0x8000, 0x1000);", "")));
  EXPECT_EQ(fake_flash_state().cpu.reads, GetParam().reads);
  EXPECT_FALSE(f.request.verify_failed);
}

INSTANTIATE_TEST_SUITE_P(devices, blank_request, testing::Values(blank_case{true, 0}, blank_case{false, 1}));

struct sample_case {
  bool erase_require;
  int32_t corrupt_at;  // -1: none
  bool fails;
  int32_t programmed;  // when the loop ends
};

class sample_without_compare : public testing::TestWithParam<sample_case> {};

// Three requests, the first blank: without compare one page is read back,
// the first that an erased chip does not already hold.
TEST_P(sample_without_compare, reads_back_one_page_that_is_not_erased) {
  const sample_case& c = GetParam();
  native_fixture f;
  std::vector<uint8_t> prg = rom_fill(0x8000, 22);
  std::fill(prg.begin(), prg.begin() + 0x1000, 0xff);
  f.image(prg, rom_fill(0x2000, 23), c.erase_require);
  fake_flash_state().cpu.corrupt_at = c.corrupt_at;
  ASSERT_TRUE(f.run(true, programming("for (local a = 0x8000; a < 0xb000; a += 0x1000) cpu_program(d, a, 0x1000);",
                                      "")));
  EXPECT_EQ(fake_flash_state().cpu.reads, 1);
  EXPECT_EQ(f.request.verify_failed, c.fails);
  EXPECT_EQ(f.log.has("Program Flash check failed: the first programmed page reads back wrong\n"), c.fails)
      << f.log.text;
  EXPECT_EQ(f.request.cpu.programmed, c.programmed);
}

INSTANTIATE_TEST_SUITE_P(pages, sample_without_compare,
                         testing::Values(sample_case{true, -1, false, 0x3000}, sample_case{true, 0x90ff, true, 0x2000},
                                         sample_case{true, 0x9100, false, 0x3000},
                                         sample_case{false, 0x8010, true, 0x1000}));

TEST(program_main, a_zero_length_request_is_done_at_once) {
  native_fixture f;
  f.image(rom_fill(0x8000, 12), rom_fill(0x2000, 13), true);
  f.request.compare = 1;
  ASSERT_TRUE(f.run(true, programming("cpu_program(d, 0x8000, 0);", "")));
  EXPECT_TRUE(fake_flash_state().cpu.programs.empty());
  EXPECT_EQ(fake_flash_state().cpu.reads, 0);
}

TEST(program_main, a_program_request_from_the_main_flow_is_refused) {
  native_fixture f;
  f.image(rom_fill(0x8000, 14), rom_fill(0x2000, 15), true);
  EXPECT_FALSE(f.run(true, "cpu_program(d, 0x8000, 0x4000);"));
  EXPECT_TRUE(f.log.has("program requests must be made from a script thread")) << f.log.text;
  EXPECT_TRUE(fake_flash_state().cpu.programs.empty());
}

TEST(program_main, a_thread_that_raises_fails_the_run_and_the_other_chip_goes_on) {
  native_fixture f;
  f.image(rom_fill(0x8000, 16), rom_fill(0x2000, 17), true);
  ASSERT_TRUE(f.run(true, programming("cpu_program(d, 0x8000, 0x100); throw \"board script broke\";",
                                      "ppu_program(d, 0x0000, 0x2000);")));
  EXPECT_TRUE(f.log.has("board script broke")) << f.log.text;
  EXPECT_TRUE(f.request.verify_failed);
  EXPECT_EQ(f.request.ppu.programmed, 0x2000);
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
  f.request.cpu.device.erase_require = 1;
  ASSERT_TRUE(f.run(true, "cpu_erase(d); ppu_erase(d);"));
  EXPECT_EQ(fake_flash_state().cpu.erases, 1);
  EXPECT_EQ(fake_flash_state().ppu.erases, 0);
  EXPECT_EQ(fake_flash_state().ppu.configs, 1);  // the configuration still goes
}

TEST(erase, a_chip_that_still_holds_data_after_its_erase_fails_the_run) {
  native_fixture f;
  f.image(rom_fill(0x8000, 20), rom_fill(0x2000, 21), true);
  f.request.cpu.command_0000 = 0x8000;
  fake_flash_state().cpu.memory[0x8003] = 0x12;  // the fake's erase erases nothing
  ASSERT_TRUE(f.run(true, "cpu_erase(d); ppu_erase(d); erase_wait(d);\n" +
                              programming("cpu_program(d, 0x8000, 0x4000);", "ppu_program(d, 0x0000, 0x2000);")));
  EXPECT_TRUE(f.log.has("Program Flash erase failed\n")) << f.log.text;
  EXPECT_TRUE(f.request.verify_failed);
  EXPECT_TRUE(fake_flash_state().cpu.programs.empty());
}

TEST(erase, wait_ends_when_one_chip_is_idle) {
  native_fixture f;
  fake_flash_state().cpu.busy = {1, 1, 1, 1, 1, 1};
  fake_flash_state().ppu.busy = {1, 0};
  ASSERT_TRUE(f.run(true, "erase_wait(d);"));
  EXPECT_EQ(fake_flash_state().status_polls, 2);
}

struct mirroring_case {
  uint8_t vram;
  int32_t image_mirroring;
  const char* warning;  // empty: none
};

class mirroring_check : public testing::TestWithParam<mirroring_case> {};

TEST_P(mirroring_check, warns_when_the_wiring_differs) {
  native_fixture f;
  fake_flash_state().vram = GetParam().vram;
  f.request.mirroring = GetParam().image_mirroring;
  ASSERT_TRUE(f.run(false, "vram_mirrorfind(d);"));
  if (*GetParam().warning) {
    EXPECT_EQ(f.log.text, std::string("warning: vram connection is unmmacted\n") + GetParam().warning);
  } else {
    EXPECT_EQ(f.log.text, "");
  }
}

INSTANTIATE_TEST_SUITE_P(codes, mirroring_check,
                         testing::Values(mirroring_case{12, 1, "cartridge:H romimage:V\n"},
                                         mirroring_case{5, 1, ""}, mirroring_case{9, 0, ""},
                                         mirroring_case{10, 0, "cartridge:V romimage:H\n"},
                                         mirroring_case{0, 1, "cartridge:? romimage:V\n"}));

}  // namespace
