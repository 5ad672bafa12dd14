// Mapper 69, Sunsoft FME-7, 5A and 5B. The command register ($8000-$9FFF)
// picks one of 16 registers, the parameter register ($A000-$BFFF) loads it;
// the chip decodes A15-A13 only. 0-7: 1 KiB CHR banks. 8: the 8 KiB at $6000,
// bits 5-0 a ROM bank, bit 6 RAM instead of ROM, bit 7 the RAM's enable (RAM
// selected but disabled is open bus). 9-B: 8 KiB PRG at $8000, $A000, $C000
// (six bank lines; the 5B wires five), the last bank fixed at $E000.
// C: mirroring. D-F (IRQ) and the 5B's sound port at $C000-$FFFF change
// nothing a reader sees.
#include "sim/mappers/mappers.h"

namespace {

constexpr size_t bank_8k = 0x2000;

class fme7 final : public cartridge {
 public:
  explicit fme7(cartridge_config config) : cartridge(std::move(config)) {
    command_ = power_on_byte() & 0x0f;
    for (uint8_t& value : register_) value = power_on_byte();
    for (int index = 0; index < 16; ++index) apply(index);
    map_prg(3, prg_size() / bank_8k - 1, bank_8k);
  }

 private:
  void register_write(uint16_t address, uint8_t value) override {
    switch (address & 0xe000) {
      case 0x8000:
        command_ = value & 0x0f;
        break;
      case 0xa000:
        register_[command_] = value;
        apply(command_);
        break;
      default:
        break;  // the 5B's sound port
    }
  }

  uint8_t low_read(uint16_t address) override {
    if (address < 0x6000 || ram_selected()) return cartridge::low_read(address);
    const size_t banks = prg_size() / bank_8k;
    return config_.prg[(register_[8] & 0x3f) % banks * bank_8k + (address & (bank_8k - 1))];
  }

  bool ram_selected() const { return register_[8] & 0x40; }

  void apply(int index) {
    const uint8_t value = register_[index];
    if (index < 8) map_chr(index, value, 0x400);
    if (index == 8) {
      work_ram_enabled_ = ram_selected() && (value & 0x80);
      map_work_ram(value & 0x3f);
    }
    if (index >= 9 && index <= 11) map_prg(index - 9, value & 0x3f, bank_8k);
    if (index == 12) mirroring_ = mirroring_of_two_bits(value);
  }

  uint8_t command_;
  uint8_t register_[16];
};

}  // namespace

std::unique_ptr<cartridge> make_fme7(cartridge_config config) { return std::make_unique<fme7>(std::move(config)); }
