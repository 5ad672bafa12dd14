#include "sim/flash/flash_chip.h"

#include <algorithm>

flash_chip::flash_chip(const chip_model& model, std::vector<uint8_t>& cells, double time_scale)
    : model_(model), cells_(cells), time_scale_(time_scale) {}

void flash_chip::stick(const stuck_bit& bit) {
  stuck_.push_back(bit);
  write_cell(bit.address, cells_[cell(bit.address)]);
}

void flash_chip::firmware_wait() {
  settle();
  if (firmware_time_) firmware_time_ = std::max(*firmware_time_, ready_at_);
}

void flash_chip::occupy(double microseconds) {
  const auto span = std::chrono::duration<double, std::micro>(microseconds * time_scale_);
  ready_at_ = now() + std::chrono::duration_cast<clock::duration>(span);
}

void flash_chip::write_cell(size_t address, uint8_t value) {
  const size_t at = cell(address);
  for (const stuck_bit& s : stuck_) {
    if (cell(s.address) != at) continue;
    const uint8_t mask = uint8_t(1 << s.bit);
    value = s.value ? value | mask : value & ~mask;
  }
  cells_[at] = value;
}

void flash_chip::program_cell(size_t address, uint8_t value) { write_cell(address, cells_[cell(address)] & value); }

void flash_chip::erase_cells(size_t from, size_t count) {
  for (size_t i = 0; i < count; ++i) write_cell(from + i, 0xff);
}
