// Mapper 0: no registers; a 16 KiB PRG ROM appears twice.
#include "sim/mappers/mappers.h"

namespace {

class nrom final : public cartridge {
 public:
  using cartridge::cartridge;

 private:
  void register_write(uint16_t, uint8_t) override {}
};

}  // namespace

std::unique_ptr<cartridge> make_nrom(cartridge_config config) { return std::make_unique<nrom>(std::move(config)); }
