// Mapper 66, GxROM: PRG bank in bits 4-5, CHR bank in bits 0-1, with bus
// conflicts.
#include "sim/mappers/mappers.h"

namespace {

class gxrom final : public cartridge {
 public:
  explicit gxrom(cartridge_config config) : cartridge(std::move(config)) { map_prg(0, 0, 0x8000); }

 private:
  void register_write(uint16_t address, uint8_t value) override {
    value = bus_conflict(address, value);
    map_prg(0, (value >> 4) & 0x03, 0x8000);
    map_chr(0, value & 0x03, 0x2000);
  }
};

}  // namespace

std::unique_ptr<cartridge> make_gxrom(cartridge_config config) { return std::make_unique<gxrom>(std::move(config)); }
