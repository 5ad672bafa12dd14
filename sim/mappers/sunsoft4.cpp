// Mapper 68, Sunsoft-4. Registers decoded on A15-A12: $8000-$B000 2 KiB CHR
// banks, $C000/$D000 the CHR ROM banks that may stand in for the nametables,
// $E000 mirroring (bit 4: nametables from CHR ROM), $F000 the 16 KiB PRG bank
// at $8000 (bits 3-0) and the work RAM enable (bit 4); the last bank is fixed
// at $C000. The nametable banks reach only PPU $2000-$2FFF, which no dump
// reads, and are left out.
#include "sim/mappers/mappers.h"

namespace {

constexpr size_t bank_16k = 0x4000;
constexpr size_t bank_2k = 0x800;

class sunsoft4 final : public cartridge {
 public:
  explicit sunsoft4(cartridge_config config) : cartridge(std::move(config)) {
    for (int slot = 0; slot < 8; slot += 2) map_chr(slot, power_on_byte() & 0x7f, bank_2k);
    set_prg(power_on_byte());
    map_prg(2, prg_size() / bank_16k - 1, bank_16k);
    mirroring_ = mirroring_of_two_bits(power_on_byte());
  }

 private:
  void register_write(uint16_t address, uint8_t value) override {
    const int group = (address >> 12) & 7;
    if (group < 4) map_chr(group * 2, value & 0x7f, bank_2k);
    if (group == 6) mirroring_ = mirroring_of_two_bits(value);
    if (group == 7) set_prg(value);
  }

  void set_prg(uint8_t value) {
    map_prg(0, value & 0x0f, bank_16k);
    work_ram_enabled_ = value & 0x10;
  }
};

}  // namespace

std::unique_ptr<cartridge> make_sunsoft4(cartridge_config config) {
  return std::make_unique<sunsoft4>(std::move(config));
}
