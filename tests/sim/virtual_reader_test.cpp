// The firmware's side of the protocol: what it refuses, and the scramble it
// takes off.
#include "sim/virtual_reader.h"

#include <gtest/gtest.h>

#include "reader/reader_usb_protocol.h"
#include "sim/mapper_table.h"
#include "tests/sim/rom_fill.h"

namespace up = usb_protocol;

namespace {

virtual_reader nrom_reader() {
  cartridge_config config;
  config.prg = rom_fill(0x8000, 1);
  config.chr = rom_fill(0x2000, 2);
  config.work_ram_size = 0x2000;
  return virtual_reader(cartridge_make(std::move(config)));
}

TEST(virtual_reader, answers_only_well_formed_requests) {
  const struct {
    int type, request, index, size, result;
  } cases[] = {
      {up::type_in, up::cpu_read, 0, 256, 256},
      {up::type_in, up::cpu_read, 0, 257, -1},
      {up::type_in, up::cpu_read, 0, 0, -1},
      {up::type_out, up::cpu_read, 0, 16, -1},  // wrong direction
      {up::type_in, up::ppu_read, 0, 1, 1},
      {up::type_out, up::init, 0, 0, 0},
      {up::type_out, up::init, 0, 1, -1},
      {up::type_in, up::flash_status, up::bus_both, 2, 2},
      {up::type_in, up::flash_status, up::bus_both, 1, -1},
      {up::type_in, up::flash_status, up::bus_ppu, 1, 1},
      {up::type_in, up::flash_status, 0, 1, -1},
      {up::type_out, up::flash_config, up::bus_cpu, 9, 9},
      {up::type_out, up::flash_config, up::bus_cpu, 8, -1},
      {up::type_out, up::flash_config, up::bus_both, 9, -1},
      {up::type_out, up::flash_program, up::bus_ppu, 256, 256},
      {up::type_out, up::flash_program, up::bus_ppu, 128, -1},
      {up::type_out, up::flash_erase, up::bus_cpu, 0, 0},
      {up::type_in, up::flash_query, up::bus_cpu, 2, 2},
      {up::type_in, up::vram_connection, 0, 1, 1},
      {up::type_in, up::vram_connection, 0, 2, -1},
      {up::type_in, 2, 0, 1, -1},  // no such request
  };
  virtual_reader reader = nrom_reader();
  for (const auto& c : cases) {
    uint8_t data[300] = {};
    EXPECT_EQ(reader.control(c.type, c.request, 0x8000, c.index, data, c.size), c.result)
        << "request " << c.request << " index " << c.index << " size " << c.size;
  }
}

TEST(virtual_reader, takes_the_scramble_off_and_leaves_the_sent_bytes) {
  virtual_reader reader = nrom_reader();
  uint8_t wire[3] = {0x00 ^ up::scramble_mask, 0x5a ^ up::scramble_mask, 0xff ^ up::scramble_mask};
  const std::vector<uint8_t> sent(wire, wire + 3);
  ASSERT_EQ(reader.control(up::type_out, up::cpu_write, 0x6010, 0, wire, 3), 3);
  EXPECT_EQ(std::vector<uint8_t>(wire, wire + 3), sent);
  const auto& ram = reader.cart().work_ram();
  EXPECT_EQ(ram[0x10], 0x00);
  EXPECT_EQ(ram[0x11], 0x5a);
  EXPECT_EQ(ram[0x12], 0xff);
  uint8_t back[3];
  ASSERT_EQ(reader.control(up::type_in, up::cpu_read, 0x6010, 0, back, 3), 3);
  EXPECT_EQ(back[1], 0x5a);  // replies are not scrambled
}

}  // namespace
