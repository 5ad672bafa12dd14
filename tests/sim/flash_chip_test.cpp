// The virtual reader's flash chips, driven by the reader's flash requests:
// IDs, programs that only clear bits, page writes, busy status, command
// decoding, sector erase.
#include <gtest/gtest.h>

#include <thread>

#include "flash/flash_device.h"
#include "reader/reader_usb_protocol.h"
#include "sim/flash/flash_chip.h"
#include "sim/flash/flash_cart.h"
#include "tests/sim/rom_fill.h"
#include "tests/sim/sim_dump.h"
#include "tests/support/step_check.h"

namespace {

namespace up = usb_protocol;

struct chip_fixture {
  flash_cart_reader cart;

  explicit chip_fixture(const char* prg_chip, const char* chr_chip = "AM29F010B", double time_scale = 0) {
    flash_cart c;
    c.prg = flash_cart_chip{prg_chip, "", {}};
    c.chr = flash_cart_chip{chr_chip, "", {}};
    c.time_scale = time_scale;
    const std::string path = sim_temp_path("chip.cart");
    EXPECT_TRUE(succeeded(flash_cart_new(path, c)));
    EXPECT_TRUE(succeeded(flash_cart_open(path, cart)));
  }

  int out(int request, int value, int bus, std::vector<uint8_t> data) {
    for (uint8_t& byte : data) byte ^= up::scramble_mask;
    return cart.reader->control(up::type_out, request, value, bus, data.data(), int(data.size()));
  }
  // NROM wiring: the program flash sees CPU A14-A0, the character flash PPU A12-A0.
  void configure(int bus, uint16_t c5555, uint16_t c2aaa, uint16_t page_size = 0) {
    const uint16_t c0000 = bus == up::bus_cpu ? 0x8000 : 0x0000;
    ASSERT_EQ(out(up::flash_config, 0, bus,
                  {uint8_t(c0000), uint8_t(c0000 >> 8), uint8_t(c2aaa), uint8_t(c2aaa >> 8), uint8_t(c5555),
                   uint8_t(c5555 >> 8), uint8_t(page_size), uint8_t(page_size >> 8), 0}),
              up::flash_config_size);
  }
  void configure_cpu(uint16_t page_size = 0) { configure(up::bus_cpu, 0xd555, 0xaaaa, page_size); }
  void program(int bus, uint16_t address, const std::vector<uint8_t>& page) {
    ASSERT_EQ(out(up::flash_program, address, bus, page), up::flash_page);
  }
  void erase(int bus) { ASSERT_EQ(out(up::flash_erase, 0, bus, {}), 0); }
  uint8_t busy(int index) {
    uint8_t status[2] = {9, 9};
    EXPECT_EQ(cart.reader->control(up::type_in, up::flash_status, 0, up::bus_both, status, 2), 2);
    return status[index];
  }
  std::vector<uint8_t> ids(int bus) {
    std::vector<uint8_t> reply(2);
    EXPECT_EQ(cart.reader->control(up::type_in, up::flash_query, 0, bus, reply.data(), 2), 2);
    return reply;
  }
  std::vector<uint8_t>& prg() { return cart.reader->cart().prg_memory(); }
};

struct id_case {
  const char* chip;
  uint8_t manufacturer;
  uint8_t device;
};

class chip_ids : public testing::TestWithParam<id_case> {};

TEST_P(chip_ids, answer_the_query_and_leave_id_mode) {
  chip_fixture f(GetParam().chip);
  f.configure_cpu();
  EXPECT_EQ(f.ids(up::bus_cpu), (std::vector<uint8_t>{GetParam().manufacturer, GetParam().device}));
  EXPECT_EQ(f.cart.reader->cart().cpu_read(0x8000), 0xff);  // reading the array again
}

INSTANTIATE_TEST_SUITE_P(kinds, chip_ids,
                         testing::Values(id_case{"AM29F040B", 0x01, 0xa4}, id_case{"MX29F040", 0xc2, 0xa4},
                                         id_case{"SST39SF010A", 0xbf, 0xb5}, id_case{"W29C020", 0xda, 0x45},
                                         id_case{"AT29C010A", 0x1f, 0xd5}));

TEST(byte_program_chip, programs_only_clear_bits) {
  chip_fixture f("AM29F010B");
  f.configure_cpu();
  f.program(up::bus_cpu, 0x8000, std::vector<uint8_t>(256, 0xf0));
  f.program(up::bus_cpu, 0x8000, std::vector<uint8_t>(256, 0x3c));
  EXPECT_EQ(f.prg()[0], 0x30);
  f.erase(up::bus_cpu);
  EXPECT_EQ(f.prg()[0], 0xff);
}

TEST(byte_program_chip, ignores_commands_at_addresses_it_does_not_decode) {
  // An SST chip decodes A14-A0: $555/$2AA on the 8 KiB character bus are not its command addresses.
  chip_fixture f("AM29F010B", "SST39SF010A");
  f.configure(up::bus_ppu, 0x0555, 0x02aa);
  f.program(up::bus_ppu, 0x0000, rom_fill(256, 1));
  EXPECT_EQ(f.cart.reader->cart().chr_memory()[0], 0xff);
}

TEST(byte_program_chip, sst_sector_erase_clears_one_4k_sector) {
  chip_fixture f("SST39SF010A");
  f.configure_cpu();
  f.program(up::bus_cpu, 0x8ff0, std::vector<uint8_t>(256, 0x00));  // ends in the next sector
  cartridge& cart = f.cart.reader->cart();
  for (auto [address, value] :
       {std::pair{0xd555, 0xaa}, {0xaaaa, 0x55}, {0xd555, 0x80}, {0xd555, 0xaa}, {0xaaaa, 0x55}, {0x8000, 0x30}})
    cart.cpu_write(uint16_t(address), uint8_t(value));
  EXPECT_EQ(f.prg()[0x0ff0], 0xff);
  EXPECT_EQ(f.prg()[0x1000], 0x00);
}

TEST(page_write_chip, rewrites_whole_pages_without_an_erase) {
  chip_fixture f("W29C020");  // 128-byte pages
  f.configure_cpu(128);
  f.program(up::bus_cpu, 0x8000, std::vector<uint8_t>(256, 0x00));
  std::vector<uint8_t> page = rom_fill(256, 2);
  f.program(up::bus_cpu, 0x8000, page);
  EXPECT_TRUE(std::equal(page.begin(), page.end(), f.prg().begin()));
}

TEST(page_write_chip, bytes_a_page_write_leaves_out_become_erased) {
  chip_fixture f("AT29C010A");
  f.configure_cpu(0);  // byte by byte: every byte is a page write of its own
  f.program(up::bus_cpu, 0x8000, std::vector<uint8_t>(256, 0x00));
  EXPECT_EQ(f.prg()[0xff], 0x00);
  EXPECT_EQ(f.prg()[0x100], 0xff);
  std::vector<uint8_t> page(256, 0xff);
  page[0x81] = 0x12;
  f.program(up::bus_cpu, 0x8000, page);
  EXPECT_EQ(f.prg()[0x81], 0x12);
  EXPECT_EQ(f.prg()[0x80], 0xff);  // its page was written with only the one byte loaded
}

TEST(flash_status, reports_a_chip_busy_for_its_datasheet_time) {
  chip_fixture f("AM29F010B", "SST39SF010A", 1.0);  // AM29F010: chip erase 8 s
  f.configure_cpu();
  f.erase(up::bus_cpu);
  EXPECT_EQ(f.busy(0), 1);
  EXPECT_EQ(f.busy(1), 0);
}

// A read during the erase answers the chip's status, not its cells: data
// polling (DQ7 0 while erasing) and a toggling DQ6.
TEST(flash_status, a_busy_chip_answers_its_status_to_reads) {
  chip_fixture f("AM29F010B", "SST39SF010A", 1.0);
  f.configure_cpu();
  f.prg()[0x10] = 0x5a;
  f.erase(up::bus_cpu);
  cartridge& cart = f.cart.reader->cart();
  const uint8_t first = cart.cpu_read(0x8010), second = cart.cpu_read(0x8010);
  EXPECT_EQ(first & 0x80, 0);
  EXPECT_EQ((first ^ second) & 0x40, 0x40);
}

TEST(chip_id_mode, a1_high_reads_no_id) {
  chip_fixture f("AM29F010B");
  f.configure_cpu();
  cartridge& cart = f.cart.reader->cart();
  for (auto [address, value] : {std::pair{0xd555, 0xaa}, {0xaaaa, 0x55}, {0xd555, 0x90}})
    cart.cpu_write(uint16_t(address), uint8_t(value));
  EXPECT_EQ(cart.cpu_read(0x8000), 0x01);
  EXPECT_EQ(cart.cpu_read(0x8001), 0x20);
  EXPECT_EQ(cart.cpu_read(0x8002), 0x00);
  EXPECT_EQ(cart.cpu_read(0x8101), 0x20);  // A8 is not decoded
}

// An original AM29F040 decodes A14-A0 in command cycles: $555/$2AA are not
// its command addresses; the B revision takes them.
TEST(chip_id_mode, only_the_b_revision_takes_the_short_command_addresses) {
  for (auto [chip, answers] : {std::pair{"AM29F040", false}, {"AM29F040B", true}}) {
    chip_fixture f(chip);
    f.configure(up::bus_cpu, 0x8555, 0x82aa);
    EXPECT_EQ(f.ids(up::bus_cpu) == (std::vector<uint8_t>{0x01, 0xa4}), answers) << chip;
  }
}

TEST(flash_status, instant_chips_are_never_busy) {
  chip_fixture f("AM29F010B", "SST39SF010A", 0);
  f.configure_cpu();
  f.erase(up::bus_cpu);
  EXPECT_EQ(f.busy(0), 0);
}

TEST(flash_cart, contents_survive_a_save_and_a_new_reader) {
  flash_cart c;
  c.prg = flash_cart_chip{"SST39SF010A", "", {{0x10, 0, false}}};
  c.time_scale = 0;
  const std::string path = sim_temp_path("kept.cart");
  ASSERT_TRUE(succeeded(flash_cart_new(path, c)));
  flash_cart reread;
  ASSERT_TRUE(succeeded(flash_cart_read(path, reread)));
  EXPECT_EQ(reread.prg->stuck.size(), 1u);
  flash_cart_reader first;
  ASSERT_TRUE(succeeded(flash_cart_open(path, first)));
  EXPECT_EQ(first.reader->cart().prg_memory()[0x10], 0xfe);  // the stuck bit shows at once
  first.reader->cart().prg_memory()[0x20] = 0x42;
  ASSERT_TRUE(succeeded(first.save()));
  flash_cart_reader second;
  ASSERT_TRUE(succeeded(flash_cart_open(path, second)));
  EXPECT_EQ(second.reader->cart().prg_memory()[0x20], 0x42);
}

TEST(flash_cart, refuses_files_it_cannot_build) {
  flash_cart c;
  const std::string path = sim_temp_path("bad.cart");
  for (const char* text : {"mapper = 0\n", "mapper = 0\nprg.chip = NOPE\nprg.file = x\n", "prg.chip = AM29F010B\n",
                           "mapper = x\nprg.chip = AM29F010B\nprg.file = x\n"}) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(text, file);
    std::fclose(file);
    EXPECT_FALSE(succeeded(flash_cart_read(path, c))) << text;
  }
}

// The device table korvu programs by and the chips the virtual reader holds
// are written apart from the same datasheets: they must agree, or a job is
// tested against a chip it does not program.
TEST(chip_models, match_every_shipped_flash_device) {
  const std::string file = std::string(KORVU_DATA_DIR) + "/flashdevice.nut";
  std::vector<std::string> names;
  flash_device_list({&names, nullptr,
                     [](void* list, const char* name) {
                       if (list) static_cast<std::vector<std::string>*>(list)->push_back(name);
                     }},
                    file);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    flash_device device;
    ASSERT_TRUE(flash_device_load(name.c_str(), device, file)) << name;
    const chip_model* model = chip_model_find(name);
    ASSERT_NE(model, nullptr) << name;
    EXPECT_EQ(size_t(device.capacity), model->capacity) << name;
    EXPECT_EQ(device.id_manufacurer, model->manufacturer) << name;
    EXPECT_EQ(device.id_device, model->device) << name;
    EXPECT_EQ(uint32_t(device.command_mask), model->command_mask) << name;
    EXPECT_EQ(size_t(device.pagesize), model->page_size) << name;
    EXPECT_EQ(device.erase_wait, model->chip_erase_ms) << name;
    EXPECT_EQ(device.erase_require != 0, model->kind == chip_kind::byte_program) << name;
  }
}

}  // namespace
