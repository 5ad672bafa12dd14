// Mappers 21, 22, 23 and 25: Konami VRC2 and VRC4. The chip decodes A15-A12
// and two register-select pins, which each board wires to two of CPU A7-A0
// (the NES 2.0 submapper names the board). $8000 and $A000 switch 8 KiB of
// PRG (5 bits); $C000 holds the second-last bank, $E000 the last. $B000-$EFFF
// are eight 1 KiB CHR banks, a low nibble and a high part each (4 bits on
// VRC2, 5 on VRC4). VRC2 mirrors H/V with $9000-$9003 bit 0. VRC4 mirrors
// with $9000 alone (2 bits); $9002 bit 1 swaps $8000 with $C000, bit 0 enables
// the work RAM. VRC2a leaves the chip's CHR A10 unconnected: the ROM sees the
// bank value shifted right by one. $F000-$FFFF (VRC4 IRQ) does nothing a
// reader can see.
#include "sim/mappers/mappers.h"

namespace {

constexpr size_t bank_8k = 0x2000;
constexpr uint8_t prg_lines = 0x1f;

struct vrc_board {
  int mapper;
  int submapper;  // 0 when unknown: the first row of the mapper is taken
  int select0_line, select1_line;  // the CPU address lines on the chip's register selects
  bool vrc4 = false;
  bool chr_a10_unconnected = false;
};

constexpr vrc_board vrc_boards[] = {
    {.mapper = 21, .submapper = 1, .select0_line = 1, .select1_line = 2, .vrc4 = true},  // VRC4a
    {.mapper = 21, .submapper = 2, .select0_line = 6, .select1_line = 7, .vrc4 = true},  // VRC4c
    {.mapper = 22, .submapper = 0, .select0_line = 1, .select1_line = 0, .chr_a10_unconnected = true},  // VRC2a
    {.mapper = 23, .submapper = 3, .select0_line = 0, .select1_line = 1},  // VRC2b
    {.mapper = 23, .submapper = 1, .select0_line = 0, .select1_line = 1, .vrc4 = true},  // VRC4f
    {.mapper = 23, .submapper = 2, .select0_line = 2, .select1_line = 3, .vrc4 = true},  // VRC4e
    {.mapper = 25, .submapper = 3, .select0_line = 1, .select1_line = 0},  // VRC2c
    {.mapper = 25, .submapper = 1, .select0_line = 1, .select1_line = 0, .vrc4 = true},  // VRC4b
    {.mapper = 25, .submapper = 2, .select0_line = 3, .select1_line = 2, .vrc4 = true},  // VRC4d
};

const vrc_board& board_of(const cartridge_config& config) {
  const vrc_board* first = nullptr;
  for (const vrc_board& board : vrc_boards) {
    if (board.mapper != config.mapper) continue;
    if (board.submapper == config.submapper) return board;
    if (!first) first = &board;
  }
  return *first;
}

class vrc2_vrc4 final : public cartridge {
 public:
  explicit vrc2_vrc4(cartridge_config config) : cartridge(std::move(config)), board_(board_of(config_)) {
    for (uint8_t& bank : prg_) bank = power_on_byte() & prg_lines;
    for (uint16_t& bank : chr_) bank = uint16_t(power_on_byte() | power_on_byte() << 8) & chr_lines();
    control_ = power_on_byte();
    mirroring_bits_ = power_on_byte();
    update();
  }

 private:
  uint16_t chr_lines() const { return board_.vrc4 ? 0x1ff : 0xff; }

  void register_write(uint16_t address, uint8_t value) override {
    const int select = ((address >> board_.select0_line) & 1) | ((address >> board_.select1_line) & 1) << 1;
    const int group = address >> 12;
    switch (group) {
      case 0x8:
        prg_[0] = value & prg_lines;
        break;
      case 0x9:
        if (!board_.vrc4 || select == 0) mirroring_bits_ = value;
        if (board_.vrc4 && select == 2) control_ = value;
        break;
      case 0xa:
        prg_[1] = value & prg_lines;
        break;
      case 0xb:
      case 0xc:
      case 0xd:
      case 0xe: {
        uint16_t& bank = chr_[(group - 0xb) * 2 + (select >> 1)];
        bank = select & 1 ? uint16_t((bank & 0x0f) | (value << 4)) : uint16_t((bank & ~0x0f) | (value & 0x0f));
        bank &= chr_lines();
        break;
      }
      default:
        break;  // IRQ
    }
    update();
  }

  void update() {
    mirroring_ = mirroring_of_two_bits(mirroring_bits_ & (board_.vrc4 ? 3 : 1));
    const bool swapped = board_.vrc4 && (control_ & 2);
    map_prg(swapped ? 2 : 0, prg_[0], bank_8k);
    map_prg(1, prg_[1], bank_8k);
    map_prg(swapped ? 0 : 2, prg_lines - 1, bank_8k);
    map_prg(3, prg_lines, bank_8k);
    for (int slot = 0; slot < 8; ++slot) map_chr(slot, board_.chr_a10_unconnected ? chr_[slot] >> 1 : chr_[slot], 0x400);
    work_ram_enabled_ = !board_.vrc4 || (control_ & 1);
  }

  const vrc_board& board_;
  uint8_t prg_[2];
  uint16_t chr_[8];
  uint8_t control_;  // VRC4 $9002
  uint8_t mirroring_bits_;
};

}  // namespace

std::unique_ptr<cartridge> make_vrc2_vrc4(cartridge_config config) {
  return std::make_unique<vrc2_vrc4>(std::move(config));
}
