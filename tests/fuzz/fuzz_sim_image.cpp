// The virtual reader's image parser, and the cartridge it makes, on any file.
#include "sim/mapper_table.h"
#include "sim/sim_image.h"
#include "sim/virtual_reader.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cartridge_config config;
  if (cartridge_config_from_image(std::vector<uint8_t>(data, data + size), config)) return 0;
  std::unique_ptr<cartridge> cart = cartridge_make(std::move(config));
  if (!cart) return 0;
  // A few bus cycles over the whole address space.
  for (int address = 0; address < 0x10000; address += 0x0fff) {
    cart->cpu_write(uint16_t(address), uint8_t(address >> 8));
    (void)cart->cpu_read(uint16_t(address));
  }
  for (int address = 0; address < 0x4000; address += 0x03ff) (void)cart->ppu_read(uint16_t(address));
  return 0;
}
