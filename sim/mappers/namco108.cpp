// Mapper 206, Namco 108 (DxROM): the MMC3's bank registers without its mode
// bits, mirroring control, work RAM or IRQ; mirroring is hardwired.
#include "sim/mappers/mmc3.h"

namespace {

class namco108 final : public mmc3 {
 public:
  explicit namco108(cartridge_config config) : mmc3(std::move(config)) {
    select_ = 0;
    update();
  }

 private:
  void register_write(uint16_t address, uint8_t value) override {
    if (address >= 0xa000) return;
    mmc3::register_write(address, address & 1 ? value : value & 0x07);
  }
};

}  // namespace

std::unique_ptr<cartridge> make_namco108(cartridge_config config) {
  return std::make_unique<namco108>(std::move(config));
}
