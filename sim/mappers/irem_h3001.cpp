// Mapper 65, Irem H3001, decoded on A15-A12 (and A2-A0 at $9000 and $B000):
// $8000: 8 KiB PRG bank for $8000, or for $C000 when bit 7 of $9000 is set
// (the second-last bank takes the other window); $A000: 8 KiB PRG bank for
// $A000; $9001 bits 7-6: mirroring (00 vertical, 10 horizontal, x1
// one-screen); $B000-$B007: 1 KiB CHR banks. The last bank is fixed at
// $E000. The chip starts with PRG banks 0 and 1 (games count on it); the
// rest starts random. The cycle IRQ ($9003-$9006) is left out.
#include "sim/mappers/mappers.h"

namespace {

class irem_h3001 final : public cartridge {
 public:
  explicit irem_h3001(cartridge_config config) : cartridge(std::move(config)) {
    layout_ = power_on_byte();
    mirror(power_on_byte());
    for (uint16_t address = 0xb000; address < 0xb008; ++address) register_write(address, power_on_byte());
    update();
  }

 private:
  void register_write(uint16_t address, uint8_t value) override {
    switch (address & 0xf000) {
      case 0x8000:
        prg_[0] = value;
        break;
      case 0x9000:
        if ((address & 0x07) == 0) layout_ = value;
        if ((address & 0x07) == 1) mirror(value);
        break;
      case 0xa000:
        prg_[1] = value;
        break;
      case 0xb000:
        map_chr(address & 0x07, value, 0x400);
        return;
      default:
        return;
    }
    update();
  }

  void mirror(uint8_t value) {
    mirroring_ = value & 0x40 ? mirroring::single_a : value & 0x80 ? mirroring::horizontal : mirroring::vertical;
  }

  void update() {
    map_prg_8k_swappable(layout_ & 0x80, prg_[0], prg_[1]);
  }

  uint8_t prg_[2] = {0, 1};
  uint8_t layout_;
};

}  // namespace

std::unique_ptr<cartridge> make_irem_h3001(cartridge_config config) {
  return std::make_unique<irem_h3001>(std::move(config));
}
