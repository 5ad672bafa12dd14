// Finding the reader among the devices on the bus, and the string patterns.
#include <gtest/gtest.h>

#include "reader/reader_ops.h"
#include "reader/reader_usb.h"
#include "sim/mapper_table.h"
#include "tests/sim/rom_fill.h"
#include "tests/sim/sim_dump.h"

namespace {

sim_device reader_device(const std::string& manufacturer = "korvu") {
  cartridge_config config;
  config.prg = rom_fill(0x4000, 1);
  config.chr = rom_fill(0x2000, 2);
  sim_device device;
  device.reader = std::make_shared<virtual_reader>(cartridge_make(std::move(config)));
  device.manufacturer = manufacturer;
  return device;
}

class discovery : public testing::Test {
 protected:
  void TearDown() override {
    reader_usb_manufacturer_set("*");
    usb_transport_select(nullptr);
  }
  // Opens and closes at once; true when a reader was found.
  bool opens() {
    reader_handle* reader = reader_usb.open(nullptr);
    if (reader) reader_usb.close(reader);
    return reader != nullptr;
  }
  std::shared_ptr<sim_transport> bus = sim_install_bus();
};

TEST_F(discovery, wrong_product_string_is_opened_closed_and_skipped) {
  sim_device other = reader_device();
  other.product = "zelko2";
  auto skipped = bus->add(std::move(other));
  EXPECT_FALSE(opens());
  EXPECT_EQ(skipped->opened, 1);
  EXPECT_EQ(skipped->closed, 1);

  auto reader = bus->add(reader_device());
  EXPECT_TRUE(opens());
  EXPECT_EQ(reader->opened, 1);
  EXPECT_EQ(skipped->closed, 2);
}

TEST_F(discovery, first_of_two_readers_is_taken) {
  auto first = bus->add(reader_device());
  auto second = bus->add(reader_device());
  EXPECT_TRUE(opens());
  EXPECT_EQ(first->opened, 1);
  EXPECT_EQ(first->closed, 1);
  EXPECT_EQ(second->opened, 0);
}

TEST_F(discovery, other_ids_are_never_opened_and_a_device_that_fails_to_open_is_passed_over) {
  sim_device other_vendor = reader_device();
  other_vendor.vendor_id = 0x16c1;
  sim_device other_product = reader_device();
  other_product.product_id = 0x05dd;
  sim_device locked = reader_device();
  locked.opens = false;
  auto a = bus->add(std::move(other_vendor));
  auto b = bus->add(std::move(other_product));
  bus->add(std::move(locked));
  EXPECT_FALSE(opens());
  EXPECT_EQ(a->opened + b->opened, 0);
  bus->add(reader_device());
  EXPECT_TRUE(opens());
}

TEST_F(discovery, strings_come_by_get_descriptor_when_the_library_call_fails) {
  sim_device device = reader_device();
  device.simple_strings = false;
  device.record = true;
  auto added = bus->add(std::move(device));
  EXPECT_TRUE(opens());
  ASSERT_EQ(added->log.size(), 2u);
  EXPECT_EQ(added->log[0].request_type, 0x80);
  EXPECT_EQ(added->log[0].value, 0x0301);
  EXPECT_EQ(added->log[0].index, 0x0409);
  EXPECT_EQ(added->log[1].value, 0x0302);
}

TEST_F(discovery, failed_descriptor_request_skips_and_closes_the_device) {
  sim_device device = reader_device();
  device.simple_strings = false;
  device.fail_at = 0;  // the manufacturer string
  auto added = bus->add(std::move(device));
  EXPECT_FALSE(opens());
  EXPECT_EQ(added->opened, 1);
  EXPECT_EQ(added->closed, 1);
}

TEST_F(discovery, manufacturer_setting_selects_the_device) {
  auto other = bus->add(reader_device("acme"));
  auto ours = bus->add(reader_device("korvu works"));
  reader_usb_manufacturer_set("korvu*");
  EXPECT_TRUE(opens());
  EXPECT_EQ(other->closed, 1);
  EXPECT_EQ(ours->opened, 1);
}

TEST_F(discovery, device_without_manufacturer_string_has_an_empty_one) {
  bus->add(reader_device(""));
  reader_usb_manufacturer_set("?*");
  EXPECT_FALSE(opens());
  reader_usb_manufacturer_set("*");
  EXPECT_TRUE(opens());
}

TEST_F(discovery, no_reader_makes_the_dump_say_reader_open_error) {
  const sim_dump_outcome outcome = sim_dump("nrom.ad");
  EXPECT_FALSE(outcome.job_result);
  EXPECT_NE(outcome.log.find("reader open error\n"), std::string::npos) << outcome.log;
}

TEST(pattern, matches_like_the_shell) {
  const struct {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"zelko", "zelko", true},
      {"zelko", "Zelko", false},
      {"zelko", "zelko ", false},
      {"*", "", true},
      {"z*o", "zelko", true},
      {"z?lko", "zelko", true},
      {"z?lko", "zlko", false},
      {"[xyz]elko", "zelko", true},
      {"[a-y]elko", "zelko", false},
      {"[^a-y]elko", "zelko", true},
      {"[^z]elko", "zelko", false},
      {"[!z]elko", "!elko", true},
      {"[!z]elko", "aelko", false},  // "!" is a member, not a negation
      {"[]z]", "]", true},
      {"[^]z]", "]", false},
      {"[-z]", "-", true},
      {"[a-]", "-", true},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"[\\]]", "]", true},
      {"[[:alpha:]]", "a", false},
      {"[[:alpha:]]", ":]", true},
      {"[ab", "[ab", true},
      {"a\\", "a\\", true},
      {"*/x", "a/x", true},
      {".*", ".hidden", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(reader_usb_pattern_match(c.pattern, c.text), c.match) << c.pattern << " on " << c.text;
}

}  // namespace
