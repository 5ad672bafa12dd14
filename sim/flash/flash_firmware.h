// The reader firmware's flash routines for one bus: the command cycles at the
// addresses the host configured, byte programs or page writes with a wait
// for the chip after each, chip erase and the ID query.
#pragma once

#include <memory>

#include "sim/cartridge.h"
#include "sim/flash/flash_bus.h"
#include "sim/flash/flash_chip.h"

class flash_firmware final : public flash_bus {
 public:
  // The chip is put into the cartridge's socket of that bus.
  flash_firmware(cartridge& cart, rom_bus bus, std::unique_ptr<flash_chip> chip);
  ~flash_firmware() override;

  void configure(const flash_config_record& record) override { config_ = record; }
  void erase(uint16_t address) override;
  void program(uint16_t address, const uint8_t* page, int length) override;
  bool busy() override { return chip_->busy(); }
  void query(uint8_t reply[2]) override;

  flash_chip& chip() { return *chip_; }

 private:
  void unlock(uint8_t command);
  void cycle(uint16_t chip_command, uint8_t value);
  void bus_write(uint16_t address, uint8_t value);
  uint8_t bus_read(uint16_t address);

  cartridge& cart_;
  rom_bus bus_;
  std::unique_ptr<flash_chip> chip_;
  flash_config_record config_;
};
