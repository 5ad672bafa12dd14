// Mapper 7, AxROM: a 32 KiB PRG bank and the single-screen page in one latch.
// AMROM has bus conflicts; emulating them everywhere keeps scripts safe on it.
#include "sim/mappers/mappers.h"

namespace {

class axrom final : public cartridge {
 public:
  explicit axrom(cartridge_config config) : cartridge(std::move(config)) {
    map_prg(0, 0, 0x8000);
    mirroring_ = mirroring::single_a;
  }

 private:
  void register_write(uint16_t address, uint8_t value) override {
    value = bus_conflict(address, value);
    map_prg(0, value & 0x07, 0x8000);
    mirroring_ = value & 0x10 ? mirroring::single_b : mirroring::single_a;
  }
};

}  // namespace

std::unique_ptr<cartridge> make_axrom(cartridge_config config) { return std::make_unique<axrom>(std::move(config)); }
