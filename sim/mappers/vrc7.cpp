// Mapper 85, Konami VRC7. The chip decodes A15-A12 and one register-select
// pin, wired to CPU A4 on VRC7a (Lagrange Point, NES 2.0 submapper 2) and to
// A3 on VRC7b (Tiny Toon Adventures 2, submapper 1). $8000 and $8000 + pin
// switch 8 KiB of PRG at $8000 and $A000, $9000 at $C000 (6 bits); the last
// bank stays at $E000. $A000-$D000 + pin are the 1 KiB CHR banks (8 bits).
// $E000: bits 1-0 the mirroring, bit 7 enables the work RAM. The sound
// ($9000 + pin) and the IRQ do nothing a reader can see.
#include "sim/mappers/mappers.h"

namespace {

constexpr size_t bank_8k = 0x2000;

class vrc7 final : public cartridge {
 public:
  explicit vrc7(cartridge_config config)
      : cartridge(std::move(config)), select_line_(config_.submapper == 1 ? 3 : 4) {
    for (uint8_t& bank : prg_) bank = power_on_byte() & 0x3f;
    for (uint8_t& bank : chr_) bank = power_on_byte();
    control_ = power_on_byte();
    map_prg(3, 0x3f, bank_8k);
    update();
  }

 private:
  void register_write(uint16_t address, uint8_t value) override {
    const int select = (address >> select_line_) & 1;
    const int group = address >> 12;
    if (group == 0x8)
      prg_[select] = value & 0x3f;
    else if (group == 0x9 && select == 0)
      prg_[2] = value & 0x3f;
    else if (group >= 0xa && group <= 0xd)
      chr_[(group - 0xa) * 2 + select] = value;
    else if (group == 0xe && select == 0)
      control_ = value;
    update();
  }

  void update() {
    for (int slot = 0; slot < 3; ++slot) map_prg(slot, prg_[slot], bank_8k);
    for (int slot = 0; slot < 8; ++slot) map_chr(slot, chr_[slot], 0x400);
    mirroring_ = mirroring_of_two_bits(control_);
    work_ram_enabled_ = control_ & 0x80;
  }

  const int select_line_;
  uint8_t prg_[3];
  uint8_t chr_[8];
  uint8_t control_;  // $E000
};

}  // namespace

std::unique_ptr<cartridge> make_vrc7(cartridge_config config) { return std::make_unique<vrc7>(std::move(config)); }
