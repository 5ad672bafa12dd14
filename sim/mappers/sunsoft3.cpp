// Mapper 67, Sunsoft-3. Registers decoded on A15-A11 ($x800, mask $F800):
// $8800/$9800/$A800/$B800 2 KiB CHR banks (six lines), $C800/$D800 the IRQ
// counter, $E800 mirroring, $F800 the 16 KiB PRG bank at $8000 (four lines;
// bit 4 is a latch wired to nothing); the last bank is fixed at $C000. A
// write with A11 low acknowledges the IRQ and sets nothing.
#include "sim/mappers/mappers.h"

namespace {

constexpr size_t bank_16k = 0x4000;
constexpr size_t bank_2k = 0x800;

class sunsoft3 final : public cartridge {
 public:
  explicit sunsoft3(cartridge_config config) : cartridge(std::move(config)) {
    for (int slot = 0; slot < 8; slot += 2) map_chr(slot, power_on_byte() & 0x3f, bank_2k);
    map_prg(0, power_on_byte() & 0x0f, bank_16k);
    map_prg(2, prg_size() / bank_16k - 1, bank_16k);
    mirroring_ = mirroring_of_two_bits(power_on_byte());
  }

 private:
  void register_write(uint16_t address, uint8_t value) override {
    if (!(address & 0x0800)) return;
    const int group = (address >> 12) & 7;
    if (group < 4) map_chr(group * 2, value & 0x3f, bank_2k);
    if (group == 6) mirroring_ = mirroring_of_two_bits(value);
    if (group == 7) map_prg(0, value & 0x0f, bank_16k);
  }
};

}  // namespace

std::unique_ptr<cartridge> make_sunsoft3(cartridge_config config) {
  return std::make_unique<sunsoft3>(std::move(config));
}
