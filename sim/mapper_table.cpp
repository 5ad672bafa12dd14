#include "sim/mapper_table.h"

#include <algorithm>

#include "sim/mappers/mappers.h"

namespace {

constexpr size_t work_ram_8k = 0x2000;

constexpr mapper_entry mappers[] = {
    {0, "NROM", 0, make_nrom},
    {1, "SxROM (MMC1)", work_ram_8k, make_mmc1},
    {2, "UxROM", 0, make_uxrom},
    {3, "CNROM", 0, make_cnrom},
    {4, "TxROM (MMC3)", work_ram_8k, make_mmc3},
    {7, "AxROM", 0, make_axrom},
    {9, "PxROM (MMC2)", 0, make_mmc2},
    {10, "FxROM (MMC4)", work_ram_8k, make_mmc4},
    {11, "Color Dreams", 0, make_color_dreams},
    {30, "UNROM-512 (flashable)", 0, make_unrom512},
    {34, "BNROM, NINA-001", 0, make_bnrom},
    {66, "GxROM", 0, make_gxrom},
    {118, "TxSROM (MMC3)", work_ram_8k, make_txsrom},
    {119, "TQROM (MMC3)", work_ram_8k, make_tqrom},
    {206, "Namco 108", 0, make_namco108},
};

}  // namespace

std::span<const mapper_entry> mapper_table() { return mappers; }

const mapper_entry* mapper_find(int number) {
  const auto found = std::find_if(std::begin(mappers), std::end(mappers),
                                  [number](const mapper_entry& entry) { return entry.number == number; });
  return found == std::end(mappers) ? nullptr : found;
}

std::unique_ptr<cartridge> cartridge_make(cartridge_config config) {
  const mapper_entry* entry = mapper_find(config.mapper);
  const bool sizes_fit = !config.prg.empty() && config.prg.size() % 0x2000 == 0 && config.chr.size() % 0x2000 == 0 &&
                         config.chr_ram_size % 0x2000 == 0 && config.work_ram_size % 0x2000 == 0;
  if (!entry || !sizes_fit) return nullptr;
  return entry->make(std::move(config));
}
