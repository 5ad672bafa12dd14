// A parallel flash chip in a ROM socket: its cells (the cartridge's ROM
// memory), the JEDEC command cycles ($AA at $5555, $55 at $2AAA, then the
// command at $5555; $80 and a second unlock before an erase; $90 shows the
// IDs until $F0: manufacturer at A1-A0 = 0, device at 1, 0 where A1 is high),
// busy time from its datasheet, and bits that can be made to stick. While
// busy the chip ignores writes and a read answers its status, not its cells:
// DQ7 the complement of the data being written (0 while erasing), DQ6
// toggling on every read. Each kind adds how it programs and erases.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/cartridge.h"

enum class chip_kind { byte_program, page_write };

// Datasheet values of one chip; typical times.
struct chip_model {
  const char* name;
  chip_kind kind;
  size_t capacity;
  uint8_t manufacturer;
  uint8_t device;
  uint32_t command_mask;   // address bits decoded in command cycles
  size_t sector_size = 0;  // byte-program chips: the unit of a sector erase
  size_t page_size = 0;    // page-write chips: bytes written in one cycle
  double program_us;       // one byte (byte program) or one page (page write)
  double sector_erase_ms = 0;  // byte-program chips
  double chip_erase_ms;
};

const chip_model* chip_model_find(const std::string& name);

struct stuck_bit {
  size_t address;
  int bit;
  bool value;
};

class flash_chip : public rom_socket {
 public:
  using clock = std::chrono::steady_clock;

  flash_chip(const chip_model& model, std::vector<uint8_t>& cells, double time_scale);
  const chip_model& model() const { return model_; }

  uint8_t read(size_t chip_address, uint8_t array_value) final;
  void write(size_t chip_address, uint8_t value) final;

  bool busy() const { return clock::now() < ready_at_; }
  void stick(const stuck_bit& bit);
  int ignored_writes() const { return ignored_writes_; }

  // The reader's firmware runs a whole request at once: between its command
  // cycles it waits for the chip, on a clock of its own that runs ahead of
  // the wall clock; the chip stays busy in wall time until that clock.
  void firmware_begin() { firmware_time_ = clock::now(); }
  void firmware_wait();
  void firmware_end() { firmware_time_.reset(); }

 protected:
  clock::time_point now() const { return firmware_time_ ? *firmware_time_ : clock::now(); }
  bool accepting() const { return now() >= ready_at_; }
  void ignore() { ++ignored_writes_; }
  // Busy for that long writing `data` (0xFF for an erase), which a status read inverts on DQ7.
  void occupy(double microseconds, uint8_t data);
  bool is_command(size_t address, uint16_t command) const {
    return (address & model_.command_mask) == (command & model_.command_mask);
  }
  // Cells change only through these; stuck bits keep their value.
  void program_cell(size_t address, uint8_t value);  // clears bits only
  void write_cell(size_t address, uint8_t value);
  void erase_cells(size_t from, size_t count);
  size_t cell(size_t chip_address) const { return chip_address % cells_.size(); }
  // The kind's part. After $A0 every write goes to data_write until end_data;
  // false there hands the write to the command cycles.
  virtual void program_command() = 0;
  virtual bool data_write(size_t address, uint8_t value) = 0;
  void end_data() { data_mode_ = false; }
  // The sixth cycle of an erase: $10 at $5555, or a sector erase.
  virtual void erase_command(size_t address, uint8_t value) = 0;
  // Before the next command cycle and before the firmware's clock moves on
  // (a page-write chip starts its write cycle here).
  virtual void settle() {}

 private:
  enum class step { idle, unlocked_1, unlocked_2, erase_setup, erase_unlocked_1, erase_unlocked_2 };
  void command(uint8_t value);

  step step_ = step::idle;
  bool data_mode_ = false;
  bool id_mode_ = false;
  const chip_model& model_;
  std::vector<uint8_t>& cells_;
  double time_scale_;
  clock::time_point ready_at_{};
  uint8_t polled_data_ = 0xff;
  bool toggle_ = false;
  std::optional<clock::time_point> firmware_time_;
  std::vector<stuck_bit> stuck_;
  int ignored_writes_ = 0;
};

std::unique_ptr<flash_chip> flash_chip_make(const chip_model& model, std::vector<uint8_t>& cells, double time_scale);
