// Taito X1-017 (mapper 82): registers at $7EF0-$7EFF. $7EF0/$7EF1: 2 KiB CHR
// banks (bit 0 ignored) and $7EF2-$7EF5: 1 KiB CHR banks, for $0000-$0FFF and
// $1000-$1FFF, the halves swapped when bit 1 of $7EF6 is set; bit 0 of $7EF6
// is the mirroring (1: vertical). The chip's 5 KiB of RAM is three regions,
// each written and read only while its key is in its register: $CA in $7EF7
// for $6000-$67FF, $69 in $7EF8 for $6800-$6FFF, $84 in $7EF9 for
// $7000-$73FF. $7EFA-$7EFC: 8 KiB PRG banks for $8000, $A000, $C000, from bits
// 2-7 as the mapper 82 image orders them; the last bank is fixed at $E000.
// The chip pulls the undriven data bus down: a disabled region reads 0.
#include "sim/mappers/mappers.h"

namespace {

constexpr size_t bank_8k = 0x2000;
constexpr size_t ram_size = 0x1400;

struct ram_region {
  uint16_t start, end;
  int key_register;
  uint8_t key;
};
constexpr ram_region regions[] = {
    {.start = 0x6000, .end = 0x6800, .key_register = 7, .key = 0xca},
    {.start = 0x6800, .end = 0x7000, .key_register = 8, .key = 0x69},
    {.start = 0x7000, .end = 0x7400, .key_register = 9, .key = 0x84},
};

class taito_x1017 final : public cartridge {
 public:
  explicit taito_x1017(cartridge_config config) : cartridge(std::move(config)) {
    map_prg(3, prg_size() / bank_8k - 1, bank_8k);
    for (uint8_t& value : registers_) value = power_on_byte();
    update();
  }

 private:
  void register_write(uint16_t, uint8_t) override {}

  const ram_region* region_of(uint16_t address) const {
    for (const ram_region& region : regions)
      if (address >= region.start && address < region.end)
        return registers_[region.key_register] == region.key ? &region : nullptr;
    return nullptr;
  }

  bool low_write(uint16_t address, uint8_t value) override {
    if ((address & 0xfff0) == 0x7ef0) {
      registers_[address & 0x0f] = value;
      update();
    } else if (region_of(address)) {
      work_ram()[address - 0x6000] = value;
    }
    return true;
  }

  uint8_t low_read(uint16_t address) override {
    if (address < 0x6000) return cartridge::low_read(address);
    return region_of(address) ? work_ram()[address - 0x6000] : 0;
  }

  void update() {
    const int swap = registers_[6] & 0x02 ? 4 : 0;
    map_chr(0 ^ swap, registers_[0] >> 1, 0x800);
    map_chr(2 ^ swap, registers_[1] >> 1, 0x800);
    for (int i = 0; i < 4; ++i) map_chr((4 + i) ^ swap, registers_[2 + i], 0x400);
    mirroring_ = registers_[6] & 0x01 ? mirroring::vertical : mirroring::horizontal;
    for (int slot = 0; slot < 3; ++slot) map_prg(slot, registers_[10 + slot] >> 2, bank_8k);
  }

  uint8_t registers_[16];
};

}  // namespace

std::unique_ptr<cartridge> make_taito_x1017(cartridge_config config) {
  config.work_ram_size = ram_size;
  return std::make_unique<taito_x1017>(std::move(config));
}
