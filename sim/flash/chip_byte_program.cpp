// JEDEC byte-program chips (AMD 29F0x0 and compatibles, SST 39SF0x0): the
// unlock cycles $AA at $5555 and $55 at $2AAA before every command; $A0
// programs one byte, $80 then a second unlock starts a chip erase ($10 at
// $5555) or a sector erase ($30 at the sector), $90 shows the IDs until $F0.
// Writes while the chip is busy are ignored, as during its embedded
// algorithms.
#include "sim/flash/chip_kinds.h"

namespace {

class byte_program_chip final : public flash_chip {
 public:
  using flash_chip::flash_chip;

  uint8_t read(size_t chip_address, uint8_t array_value) override {
    if (!id_mode_) return array_value;
    return chip_address & 1 ? model().device : model().manufacturer;
  }

  void write(size_t address, uint8_t value) override {
    if (!accepting()) return ignore();
    const step current = step_;
    step_ = step::idle;
    if (current == step::program) {
      program_cell(address, value);
      occupy(model().program_us);
      return;
    }
    if (value == 0xf0) {
      id_mode_ = false;
      return;
    }
    switch (current) {
      case step::idle:
      case step::erase_setup:
        if (is_command(address, 0x5555) && value == 0xaa)
          step_ = current == step::idle ? step::unlocked_1 : step::erase_unlocked_1;
        break;
      case step::unlocked_1:
      case step::erase_unlocked_1:
        if (is_command(address, 0x2aaa) && value == 0x55)
          step_ = current == step::unlocked_1 ? step::unlocked_2 : step::erase_unlocked_2;
        break;
      case step::unlocked_2:
        if (is_command(address, 0x5555)) command(value);
        break;
      case step::program:
        break;
      case step::erase_unlocked_2:
        erase(address, value);
        break;
    }
  }

 private:
  enum class step { idle, unlocked_1, unlocked_2, program, erase_setup, erase_unlocked_1, erase_unlocked_2 };

  void command(uint8_t value) {
    switch (value) {
      case 0xa0:
        step_ = step::program;
        break;
      case 0x80:
        step_ = step::erase_setup;
        break;
      case 0x90:
        id_mode_ = true;
        break;
      default:
        break;
    }
  }

  void erase(size_t address, uint8_t value) {
    if (value == 0x10 && is_command(address, 0x5555)) {
      erase_cells(0, model().capacity);
      occupy(model().chip_erase_ms * 1000);
    } else if (value == 0x30) {
      const size_t sector = cell(address) / model().sector_size * model().sector_size;
      erase_cells(sector, model().sector_size);
      occupy(model().sector_erase_ms * 1000);
    }
  }

  step step_ = step::idle;
  bool id_mode_ = false;
};

}  // namespace

std::unique_ptr<flash_chip> byte_program_chip_make(const chip_model& model, std::vector<uint8_t>& cells,
                                                   double time_scale) {
  return std::make_unique<byte_program_chip>(model, cells, time_scale);
}
