// Mapper 118, TxSROM (TKSROM, TLSROM): an MMC3 whose CHR bank bit 7 drives
// CIRAM A10 instead of $A000's mirroring. A nametable fetch at $2000+n*$400
// takes the bit of the bank register mapping PPU slot n.
#include "sim/mappers/mmc3.h"

namespace {

class txsrom final : public mmc3 {
 public:
  explicit txsrom(cartridge_config config) : mmc3(std::move(config)) { update(); }
  int ciram_page(int nametable) const override { return chr_register_of(nametable & 3) >> 7; }
};

}  // namespace

std::unique_ptr<cartridge> make_txsrom(cartridge_config config) { return std::make_unique<txsrom>(std::move(config)); }
