// Mapper 3, CNROM: an 8 KiB CHR bank selected by a latch with bus conflicts.
#include "sim/mappers/mappers.h"

namespace {

class cnrom final : public cartridge {
 public:
  using cartridge::cartridge;

 private:
  void register_write(uint16_t address, uint8_t value) override { map_chr(0, bus_conflict(address, value), 0x2000); }
};

}  // namespace

std::unique_ptr<cartridge> make_cnrom(cartridge_config config) { return std::make_unique<cnrom>(std::move(config)); }
