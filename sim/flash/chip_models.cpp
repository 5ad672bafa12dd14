// The chips the virtual reader can hold, with typical times from their
// datasheets (byte-program time, page write cycle, sector and chip erase).
#include <algorithm>
#include <iterator>

#include "sim/flash/chip_kinds.h"

namespace {

constexpr size_t k = 1024;

constexpr chip_model models[] = {
    {.name = "AM29F010", .kind = chip_kind::byte_program, .capacity = 128 * k, .manufacturer = 0x01, .device = 0x20,
     .command_mask = 0x7fff, .sector_size = 16 * k, .program_us = 7, .sector_erase_ms = 1000, .chip_erase_ms = 8000},
    {.name = "AM29F010B", .kind = chip_kind::byte_program, .capacity = 128 * k, .manufacturer = 0x01, .device = 0x20,
     .command_mask = 0x7ff, .sector_size = 16 * k, .program_us = 7, .sector_erase_ms = 1000, .chip_erase_ms = 8000},
    {.name = "AM29F040", .kind = chip_kind::byte_program, .capacity = 512 * k, .manufacturer = 0x01, .device = 0xa4,
     .command_mask = 0x7fff, .sector_size = 64 * k, .program_us = 7, .sector_erase_ms = 1000, .chip_erase_ms = 8000},
    {.name = "AM29F040B", .kind = chip_kind::byte_program, .capacity = 512 * k, .manufacturer = 0x01, .device = 0xa4,
     .command_mask = 0x7ff, .sector_size = 64 * k, .program_us = 7, .sector_erase_ms = 1000, .chip_erase_ms = 8000},
    {.name = "MX29F040", .kind = chip_kind::byte_program, .capacity = 512 * k, .manufacturer = 0xc2, .device = 0xa4,
     .command_mask = 0x7ff, .sector_size = 64 * k, .program_us = 7, .sector_erase_ms = 1000, .chip_erase_ms = 4000},
    {.name = "M29F010B", .kind = chip_kind::byte_program, .capacity = 128 * k, .manufacturer = 0x20, .device = 0x20,
     .command_mask = 0x7ff, .sector_size = 16 * k, .program_us = 10, .sector_erase_ms = 1000, .chip_erase_ms = 2500},
    {.name = "M29F040B", .kind = chip_kind::byte_program, .capacity = 512 * k, .manufacturer = 0x20, .device = 0xe2,
     .command_mask = 0x7ff, .sector_size = 64 * k, .program_us = 10, .sector_erase_ms = 1000, .chip_erase_ms = 6000},
    {.name = "HY29F040A", .kind = chip_kind::byte_program, .capacity = 512 * k, .manufacturer = 0xad, .device = 0xa4,
     .command_mask = 0x7ff, .sector_size = 64 * k, .program_us = 7, .sector_erase_ms = 1000, .chip_erase_ms = 8000},
    {.name = "SST39SF010A", .kind = chip_kind::byte_program, .capacity = 128 * k, .manufacturer = 0xbf, .device = 0xb5,
     .command_mask = 0x7fff, .sector_size = 4 * k, .program_us = 14, .sector_erase_ms = 18, .chip_erase_ms = 70},
    {.name = "SST39SF020A", .kind = chip_kind::byte_program, .capacity = 256 * k, .manufacturer = 0xbf, .device = 0xb6,
     .command_mask = 0x7fff, .sector_size = 4 * k, .program_us = 14, .sector_erase_ms = 18, .chip_erase_ms = 70},
    {.name = "SST39SF040", .kind = chip_kind::byte_program, .capacity = 512 * k, .manufacturer = 0xbf, .device = 0xb7,
     .command_mask = 0x7fff, .sector_size = 4 * k, .program_us = 14, .sector_erase_ms = 18, .chip_erase_ms = 70},
    {.name = "W29C020", .kind = chip_kind::page_write, .capacity = 256 * k, .manufacturer = 0xda, .device = 0x45,
     .command_mask = 0x7fff, .page_size = 128, .program_us = 5000, .chip_erase_ms = 50},
    {.name = "W29C040", .kind = chip_kind::page_write, .capacity = 512 * k, .manufacturer = 0xda, .device = 0x46,
     .command_mask = 0x7fff, .page_size = 256, .program_us = 5000, .chip_erase_ms = 50},
    {.name = "AT29C010A", .kind = chip_kind::page_write, .capacity = 128 * k, .manufacturer = 0x1f, .device = 0xd5,
     .command_mask = 0x7fff, .page_size = 128, .program_us = 10000, .chip_erase_ms = 20},
    {.name = "AT29C020", .kind = chip_kind::page_write, .capacity = 256 * k, .manufacturer = 0x1f, .device = 0xda,
     .command_mask = 0x7fff, .page_size = 256, .program_us = 10000, .chip_erase_ms = 20},
    {.name = "AT29C040A", .kind = chip_kind::page_write, .capacity = 512 * k, .manufacturer = 0x1f, .device = 0xa4,
     .command_mask = 0x7fff, .page_size = 256, .program_us = 10000, .chip_erase_ms = 20},
};

}  // namespace

const chip_model* chip_model_find(const std::string& name) {
  const auto found =
      std::find_if(std::begin(models), std::end(models), [&](const chip_model& m) { return name == m.name; });
  return found == std::end(models) ? nullptr : found;
}

std::unique_ptr<flash_chip> flash_chip_make(const chip_model& model, std::vector<uint8_t>& cells, double time_scale) {
  return model.kind == chip_kind::page_write ? page_write_chip_make(model, cells, time_scale)
                                             : byte_program_chip_make(model, cells, time_scale);
}
