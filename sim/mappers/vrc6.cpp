// Mappers 24 and 26, Konami VRC6a and VRC6b. The chip decodes A15-A12 and its
// pins A0 and A1, which VRC6b's board wires to CPU A1 and A0. $8000-$8003
// switch 16 KiB of PRG at $8000 (4 bits), $C000-$C003 8 KiB at $C000 (5
// bits); the last 8 KiB stay at $E000. $D000-$E003 are the CHR registers
// R0-R7. $B003: bit 7 enables the work RAM, bits 1-0 the PPU banking mode
// (0: R0-R7 1 KiB each; 1: R0-R3 2 KiB each; 2 and 3: R0-R3 1 KiB, R4 and
// R5 2 KiB), bit 5 lets PPU A10 replace bit 0 of a 2 KiB bank (otherwise
// both halves show the register's 1 KiB), bits 3-2 the mirroring. Sound and
// IRQ registers do nothing a reader can see; nametables from CHR ROM (bit 4)
// are not modelled.
#include "sim/mappers/mappers.h"

namespace {

constexpr size_t bank_16k = 0x4000, bank_8k = 0x2000;

class vrc6 final : public cartridge {
 public:
  explicit vrc6(cartridge_config config) : cartridge(std::move(config)), pins_swapped_(config_.mapper == 26) {
    prg_16k_ = power_on_byte() & 0x0f;
    prg_8k_ = power_on_byte() & 0x1f;
    for (uint8_t& bank : chr_) bank = power_on_byte();
    banking_ = power_on_byte();
    map_prg(3, 0x1f, bank_8k);
    update();
  }

 private:
  void register_write(uint16_t address, uint8_t value) override {
    const int pins = pins_swapped_ ? ((address & 1) << 1) | ((address >> 1) & 1) : address & 3;
    switch (address >> 12) {
      case 0x8:
        prg_16k_ = value & 0x0f;
        break;
      case 0xb:
        if (pins == 3) banking_ = value;
        break;
      case 0xc:
        prg_8k_ = value & 0x1f;
        break;
      case 0xd:
        chr_[pins] = value;
        break;
      case 0xe:
        chr_[4 + pins] = value;
        break;
      default:
        break;  // sound, IRQ
    }
    update();
  }

  // The bank a PPU slot fetches from: a 1 KiB register, or half of a 2 KiB one.
  void map_chr_slot(int slot, uint8_t bank, bool half_of_2k) {
    const bool a10_from_ppu = half_of_2k && (banking_ & 0x20);
    map_chr(slot, a10_from_ppu ? (bank & 0xfe) | (slot & 1) : bank, 0x400);
  }

  void update() {
    map_prg(0, prg_16k_, bank_16k);
    map_prg(2, prg_8k_, bank_8k);
    const int mode = banking_ & 3;
    for (int slot = 0; slot < 8; ++slot) {
      if (mode == 0)
        map_chr_slot(slot, chr_[slot], false);
      else if (mode == 1)
        map_chr_slot(slot, chr_[slot >> 1], true);
      else if (slot < 4)
        map_chr_slot(slot, chr_[slot], false);
      else
        map_chr_slot(slot, chr_[4 + ((slot - 4) >> 1)], true);
    }
    mirroring_ = mirroring_of_two_bits(banking_ >> 2);
    work_ram_enabled_ = banking_ & 0x80;
  }

  const bool pins_swapped_;
  uint8_t prg_16k_, prg_8k_;
  uint8_t chr_[8];
  uint8_t banking_;  // $B003
};

}  // namespace

std::unique_ptr<cartridge> make_vrc6(cartridge_config config) { return std::make_unique<vrc6>(std::move(config)); }
