// Mapper 32, Irem G-101, decoded on A15-A12 (and A2-A0 for the CHR banks):
// $8000-$8FFF: 8 KiB PRG bank (five lines) for $8000, or for $C000 in PRG
// mode 1; $9000-$9FFF: bit 0 mirroring (1: horizontal), bit 1 PRG mode;
// $A000-$AFFF: 8 KiB PRG bank for $A000; $B000-$B007: 1 KiB CHR banks. The
// second-last bank takes the window register 0 leaves, the last is fixed at
// $E000. Major League's board (submapper 1) hardwires one-screen mirroring
// and ignores the mirroring bit. The chip has no RAM enable: RAM on the
// board answers at $6000 whenever it is fitted.
#include "sim/mappers/mappers.h"

namespace {

class irem_g101 final : public cartridge {
 public:
  explicit irem_g101(cartridge_config config) : cartridge(std::move(config)) {
    if (config_.submapper == 1) mirroring_ = mirroring::single_a;
    prg_[0] = power_on_byte();
    prg_[1] = power_on_byte();
    mode_ = power_on_byte();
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
        mode_ = value;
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

  void update() {
    map_prg_8k_swappable(mode_ & 0x02, prg_[0] & 0x1f, prg_[1] & 0x1f);
    if (config_.submapper != 1) mirroring_ = mode_ & 0x01 ? mirroring::horizontal : mirroring::vertical;
  }

  uint8_t prg_[2];
  uint8_t mode_;
};

}  // namespace

std::unique_ptr<cartridge> make_irem_g101(cartridge_config config) {
  return std::make_unique<irem_g101>(std::move(config));
}
