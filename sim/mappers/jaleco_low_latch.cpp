// Jaleco boards with one latch at $6000-$7FFF, outside the ROM, so without
// bus conflicts and without work RAM.
// 86 (JF-13): $6000-$6FFF only ($7000 drives the speech chip); PRG 32 KiB in
// bits 4-5, CHR 8 KiB in bits 0-1 with bit 6 as the third line.
// 87 (JF-05 to JF-10): CHR 8 KiB, bit 0 drives CHR A14 and bit 1 CHR A13.
// 101: the same board dumped with the two CHR bits in order.
// 140 (JF-11, JF-14): PRG 32 KiB in bits 4-5, CHR 8 KiB in bits 0-3.
#include "sim/mappers/mappers.h"

namespace {

struct low_latch_layout {
  uint16_t decode_mask, decode_match;  // on A15-A12
  size_t (*prg_bank)(uint8_t value);   // 32 KiB
  size_t (*chr_bank)(uint8_t value);   // 8 KiB
};

size_t prg_bits_4_5(uint8_t value) { return (value >> 4) & 0x03; }
size_t prg_fixed(uint8_t) { return 0; }
size_t chr_jf13(uint8_t value) { return (value & 0x03) | ((value >> 4) & 0x04); }
size_t chr_swapped(uint8_t value) { return ((value & 0x01) << 1) | ((value >> 1) & 0x01); }
size_t chr_in_order(uint8_t value) { return value & 0x03; }
size_t chr_bits_0_3(uint8_t value) { return value & 0x0f; }

constexpr low_latch_layout jaleco_86{.decode_mask = 0xf000, .decode_match = 0x6000,
                                     .prg_bank = prg_bits_4_5, .chr_bank = chr_jf13};
constexpr low_latch_layout jaleco_87{.decode_mask = 0xe000, .decode_match = 0x6000,
                                     .prg_bank = prg_fixed, .chr_bank = chr_swapped};
constexpr low_latch_layout jaleco_101{.decode_mask = 0xe000, .decode_match = 0x6000,
                                      .prg_bank = prg_fixed, .chr_bank = chr_in_order};
constexpr low_latch_layout jaleco_140{.decode_mask = 0xe000, .decode_match = 0x6000,
                                      .prg_bank = prg_bits_4_5, .chr_bank = chr_bits_0_3};

class low_latch final : public cartridge {
 public:
  low_latch(cartridge_config config, low_latch_layout layout) : cartridge(std::move(config)), layout_(layout) {
    latch(power_on_byte());
  }

 private:
  void register_write(uint16_t, uint8_t) override {}
  bool low_write(uint16_t address, uint8_t value) override {
    if ((address & layout_.decode_mask) == layout_.decode_match) latch(value);
    return true;
  }
  void latch(uint8_t value) {
    map_prg(0, layout_.prg_bank(value), 0x8000);
    map_chr(0, layout_.chr_bank(value), 0x2000);
  }

  low_latch_layout layout_;
};

}  // namespace

std::unique_ptr<cartridge> make_jaleco_86(cartridge_config config) {
  return std::make_unique<low_latch>(std::move(config), jaleco_86);
}
std::unique_ptr<cartridge> make_jaleco_87(cartridge_config config) {
  return std::make_unique<low_latch>(std::move(config), jaleco_87);
}
std::unique_ptr<cartridge> make_jaleco_101(cartridge_config config) {
  return std::make_unique<low_latch>(std::move(config), jaleco_101);
}
std::unique_ptr<cartridge> make_jaleco_140(cartridge_config config) {
  return std::make_unique<low_latch>(std::move(config), jaleco_140);
}
