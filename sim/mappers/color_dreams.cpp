// Mapper 11, Color Dreams: PRG bank in bits 0-1, CHR bank in bits 4-7, with
// bus conflicts.
#include "sim/mappers/mappers.h"

namespace {

class color_dreams final : public cartridge {
 public:
  explicit color_dreams(cartridge_config config) : cartridge(std::move(config)) { map_prg(0, 0, 0x8000); }

 private:
  void register_write(uint16_t address, uint8_t value) override {
    value = bus_conflict(address, value);
    map_prg(0, value & 0x03, 0x8000);
    map_chr(0, value >> 4, 0x2000);
  }
};

}  // namespace

std::unique_ptr<cartridge> make_color_dreams(cartridge_config config) {
  return std::make_unique<color_dreams>(std::move(config));
}
