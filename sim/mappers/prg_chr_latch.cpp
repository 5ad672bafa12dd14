// Discrete boards with one latch holding a 32 KiB PRG bank and an 8 KiB CHR
// bank, with bus conflicts. Mapper 11, Color Dreams: PRG in bits 0-1, CHR in
// bits 4-7. Mapper 66, GxROM (GNROM, MHROM): PRG in bits 4-5, CHR in bits 0-1.
// The latch starts as anything.
#include "sim/mappers/mappers.h"

namespace {

struct latch_fields {
  int prg_shift, prg_bits, chr_shift, chr_bits;
};

constexpr latch_fields color_dreams_fields{.prg_shift = 0, .prg_bits = 0x03, .chr_shift = 4, .chr_bits = 0x0f};
constexpr latch_fields gxrom_fields{.prg_shift = 4, .prg_bits = 0x03, .chr_shift = 0, .chr_bits = 0x03};

class prg_chr_latch final : public cartridge {
 public:
  prg_chr_latch(cartridge_config config, latch_fields fields) : cartridge(std::move(config)), fields_(fields) {
    latch(power_on_byte());
  }

 private:
  void register_write(uint16_t address, uint8_t value) override { latch(bus_conflict(address, value)); }
  void latch(uint8_t value) {
    map_prg(0, (value >> fields_.prg_shift) & fields_.prg_bits, 0x8000);
    map_chr(0, (value >> fields_.chr_shift) & fields_.chr_bits, 0x2000);
  }

  latch_fields fields_;
};

}  // namespace

std::unique_ptr<cartridge> make_color_dreams(cartridge_config config) {
  return std::make_unique<prg_chr_latch>(std::move(config), color_dreams_fields);
}
std::unique_ptr<cartridge> make_gxrom(cartridge_config config) {
  return std::make_unique<prg_chr_latch>(std::move(config), gxrom_fields);
}
