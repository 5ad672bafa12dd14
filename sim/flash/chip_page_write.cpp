// Page-write chips with software data protection (Winbond W29C0x0, Atmel
// AT29C0x0): after the unlock cycles and $A0 the chip loads up to one page
// into its page buffer; when loading stops it writes the whole page in one
// cycle, bytes that were not loaded becoming $FF. $80 and a second unlock
// with $10 erase the chip; $90 shows the IDs until $F0. No erase is needed
// before programming.
#include <algorithm>
#include <optional>

#include "sim/flash/chip_kinds.h"

namespace {

class page_write_chip final : public flash_chip {
 public:
  page_write_chip(const chip_model& model, std::vector<uint8_t>& cells, double time_scale)
      : flash_chip(model, cells, time_scale), buffer_(model.page_size) {}

  uint8_t read(size_t chip_address, uint8_t array_value) override {
    if (!id_mode_) return array_value;
    return chip_address & 1 ? model().device : model().manufacturer;
  }

  void write(size_t address, uint8_t value) override {
    if (!accepting()) return ignore();
    if (step_ == step::loading && load(address, value)) return;
    settle();
    const step current = step_;
    step_ = step::idle;
    if (value == 0xf0 && current != step::unlocked_2) {
      id_mode_ = false;
      return;
    }
    switch (current) {
      case step::idle:
      case step::loading:
      case step::erase_setup:
        if (is_command(address, 0x5555) && value == 0xaa)
          step_ = current == step::erase_setup ? step::erase_unlocked_1 : step::unlocked_1;
        break;
      case step::unlocked_1:
      case step::erase_unlocked_1:
        if (is_command(address, 0x2aaa) && value == 0x55)
          step_ = current == step::unlocked_1 ? step::unlocked_2 : step::erase_unlocked_2;
        break;
      case step::unlocked_2:
        if (is_command(address, 0x5555)) command(value);
        break;
      case step::erase_unlocked_2:
        if (is_command(address, 0x5555) && value == 0x10) {
          erase_cells(0, model().capacity);
          occupy(model().chip_erase_ms * 1000);
        }
        break;
    }
  }

 private:
  enum class step { idle, unlocked_1, unlocked_2, loading, erase_setup, erase_unlocked_1, erase_unlocked_2 };

  void command(uint8_t value) {
    switch (value) {
      case 0xa0:
        step_ = step::loading;
        page_.reset();
        std::fill(buffer_.begin(), buffer_.end(), 0xff);
        break;
      case 0x80:
        step_ = step::erase_setup;
        break;
      case 0x90:
        id_mode_ = true;
        break;
      case 0xf0:
        id_mode_ = false;
        break;
      default:
        break;
    }
  }

  // A byte of the page being loaded; false for a byte outside it, which ends the load.
  bool load(size_t address, uint8_t value) {
    const size_t page = cell(address) / model().page_size;
    if (page_ && *page_ != page) return false;
    page_ = page;
    buffer_[cell(address) % model().page_size] = value;
    return true;
  }

  // Loading has stopped: the write cycle starts.
  void settle() override {
    if (step_ != step::loading || !page_) return;
    const size_t start = *page_ * model().page_size;
    for (size_t i = 0; i < buffer_.size(); ++i) write_cell(start + i, buffer_[i]);
    step_ = step::idle;
    page_.reset();
    occupy(model().program_us);
  }

  std::vector<uint8_t> buffer_;
  std::optional<size_t> page_;
  step step_ = step::idle;
  bool id_mode_ = false;
};

}  // namespace

std::unique_ptr<flash_chip> page_write_chip_make(const chip_model& model, std::vector<uint8_t>& cells,
                                                 double time_scale) {
  return std::make_unique<page_write_chip>(model, cells, time_scale);
}
