// A generated image programmed into a blank virtual flash cartridge dumps
// back equal with the same board script, for each flash board and chip kind.
#include <gtest/gtest.h>

#include "tests/sim/rom_fill.h"
#include "sim/flash/flash_cart.h"
#include "tests/flash/flash_fixture.h"
#include "tests/sim/sim_dump.h"
#include "tests/support/step_check.h"

namespace {

struct round_trip_case {
  const char* board;
  int mapper;
  const char* prg_chip;
  const char* chr_chip;  // empty: CHR RAM
  size_t prg_size;
  size_t chr_size;
  bool compare;  // reading back costs a slower poll: kept to the small boards
};

void PrintTo(const round_trip_case& c, std::ostream* out) {
  *out << c.board << " " << c.prg_chip << "/" << (*c.chr_chip ? c.chr_chip : "CHR RAM");
}

class flash_round_trip : public testing::TestWithParam<round_trip_case> {};

TEST_P(flash_round_trip, dumps_back_as_the_image) {
  const round_trip_case& c = GetParam();
  flash_cart cart;
  cart.mapper = c.mapper;
  cart.time_scale = 0;
  cart.prg = flash_cart_chip{c.prg_chip, "", {}};
  if (*c.chr_chip) cart.chr = flash_cart_chip{c.chr_chip, "", {}};
  cart.chr_ram = 0x8000;
  const std::string cart_path = sim_temp_path("blank.cart");
  ASSERT_TRUE(succeeded(flash_cart_new(cart_path, cart)));
  ASSERT_TRUE(succeeded(flash_cart_install(cart_path, 0)));

  test_image image{c.mapper, true, rom_fill(c.prg_size, 7), rom_fill(c.chr_size, 11)};
  const std::string image_path = sim_temp_path("image.nes");
  test_image_write(image_path, image);
  const program_outcome programmed = program_image(
      {c.board, c.prg_chip, *c.chr_chip ? c.chr_chip : "dummy", transfer_mode::full, transfer_mode::full, c.compare}, image_path);
  ASSERT_TRUE(programmed.job_result) << programmed.log << programmed.raised;
  ASSERT_EQ(programmed.real_run, run_outcome::succeeded) << programmed.log;

  // A fresh reader from the saved chip files: what was programmed was kept.
  ASSERT_TRUE(succeeded(flash_cart_install(cart_path, 0)));
  const sim_dump_outcome dumped = sim_dump(c.board);
  ASSERT_TRUE(dumped.image_saved) << dumped.log << dumped.raised;
  EXPECT_EQ(dumped.image.mapper, c.mapper);
  EXPECT_TRUE(dumped.image.program_rom.data == image.prg) << dumped.log;
  EXPECT_TRUE(dumped.image.character_rom.data == image.chr) << dumped.log;
}

INSTANTIATE_TEST_SUITE_P(
    boards, flash_round_trip,
    testing::Values(round_trip_case{"nrom_flash.af", 0, "AM29F010B", "AM29F010B", 0x8000, 0x2000, true},
                    round_trip_case{"nrom_flash.af", 0, "SST39SF010A", "MX29F040", 0x4000, 0x2000, true},
                    round_trip_case{"nrom_flash.af", 0, "W29C020", "M29F010B", 0x8000, 0x2000, true},
                    round_trip_case{"nrom_flash.af", 0, "AT29C010A", "HY29F040A", 0x8000, 0x2000, true},
                    round_trip_case{"unrom512.af", 30, "AM29F040B", "", 0x80000, 0, false},
                    round_trip_case{"unrom512.af", 30, "M29F010B", "", 0x10000, 0, false},
                    round_trip_case{"mmc3_flash.af", 4, "AM29F010B", "SST39SF010A", 0x20000, 0x20000, false},
                    round_trip_case{"mmc3_flash.af", 4, "M29F010B", "AT29C010A", 0x10000, 0x8000, false},
                    round_trip_case{"mmc3_flash.af", 4, "AM29F010B", "W29C020", 0x20000, 0x20000, false}));

}  // namespace

namespace {

// What each transfer mode leaves in the chips of an NROM flash board, for a
// 16 KiB program ROM on a 32 KiB area: the two halves of the area, the
// character chip's first 8 KiB.
struct mode_case {
  transfer_mode prg_mode;
  transfer_mode chr_mode;
  bool low_is_image;   // $8000-$BFFF
  bool high_is_image;  // $C000-$FFFF
  bool chr_is_image;   // untouched chips stay as they were: erased
};

class transfer_modes : public testing::TestWithParam<mode_case> {};

TEST_P(transfer_modes, program_the_part_of_the_area_they_name) {
  const mode_case& c = GetParam();
  flash_cart cart;
  cart.time_scale = 0;
  cart.prg = flash_cart_chip{"AM29F010B", "", {}};
  cart.chr = flash_cart_chip{"AM29F010B", "", {}};
  const std::string cart_path = sim_temp_path("modes.cart");
  ASSERT_TRUE(succeeded(flash_cart_new(cart_path, cart)));
  ASSERT_TRUE(succeeded(flash_cart_install(cart_path, 0)));
  const test_image image{0, true, rom_fill(0x4000, 3), rom_fill(0x2000, 4)};
  const std::string image_path = sim_temp_path("half.nes");
  test_image_write(image_path, image);
  const program_outcome programmed =
      program_image({"nrom_flash.af", "AM29F010B", "AM29F010B", c.prg_mode, c.chr_mode, true}, image_path);
  ASSERT_EQ(programmed.real_run, run_outcome::succeeded) << programmed.log;

  flash_cart_reader chips;
  ASSERT_TRUE(succeeded(flash_cart_open(cart_path, chips)));
  const std::vector<uint8_t>& prg = chips.reader->cart().prg_memory();
  const std::vector<uint8_t>& chr = chips.reader->cart().chr_memory();
  const std::vector<uint8_t> erased(0x4000, 0xff);
  const auto holds = [](const std::vector<uint8_t>& chip, size_t at, const std::vector<uint8_t>& bytes) {
    return std::equal(bytes.begin(), bytes.end(), chip.begin() + ptrdiff_t(at));
  };
  EXPECT_TRUE(holds(prg, 0x0000, c.low_is_image ? image.prg : erased));
  EXPECT_TRUE(holds(prg, 0x4000, c.high_is_image ? image.prg : erased));
  EXPECT_TRUE(holds(chr, 0x0000, c.chr_is_image ? image.chr : std::vector<uint8_t>(0x2000, 0xff)));
}

INSTANTIATE_TEST_SUITE_P(nrom, transfer_modes,
                         testing::Values(mode_case{transfer_mode::full, transfer_mode::full, true, true, true},
                                         mode_case{transfer_mode::top, transfer_mode::empty, true, false, false},
                                         mode_case{transfer_mode::bottom, transfer_mode::top, false, true, true},
                                         mode_case{transfer_mode::empty, transfer_mode::bottom, false, false, true}));

}  // namespace

namespace {

std::vector<std::string> catalogue() {
  std::vector<std::string> names;
  flash_device_list({&names, nullptr,
                     [](void* list, const char* name) {
                       if (list) static_cast<std::vector<std::string>*>(list)->push_back(name);
                     }},
                    std::string(KORVU_DATA_DIR) + "/flashdevice.nut");
  return names;
}

class every_device : public testing::TestWithParam<std::string> {};

// Each device of the catalogue as the program flash of an NROM flash board:
// the virtual reader has the chip, and the device's values program it.
TEST_P(every_device, programs_the_nrom_flash_board) {
  flash_cart cart;
  cart.time_scale = 0;
  cart.prg = flash_cart_chip{GetParam(), "", {}};
  cart.chr = flash_cart_chip{"AM29F010B", "", {}};
  const std::string cart_path = sim_temp_path("device.cart");
  ASSERT_TRUE(succeeded(flash_cart_new(cart_path, cart))) << "the virtual reader lacks the chip";
  ASSERT_TRUE(succeeded(flash_cart_install(cart_path, 0)));
  const test_image image{0, false, rom_fill(0x8000, 5), rom_fill(0x2000, 6)};
  const std::string image_path = sim_temp_path("device.nes");
  test_image_write(image_path, image);
  const program_outcome programmed = program_image({"nrom_flash.af", GetParam(), "AM29F010B"}, image_path);
  ASSERT_EQ(programmed.real_run, run_outcome::succeeded) << programmed.log;
  const sim_dump_outcome dumped = sim_dump("nrom_flash.af");
  ASSERT_TRUE(dumped.image_saved) << dumped.log;
  EXPECT_TRUE(dumped.image.program_rom.data == image.prg);
}

INSTANTIATE_TEST_SUITE_P(catalogue, every_device, testing::ValuesIn(catalogue()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
