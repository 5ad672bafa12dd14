#include "sim/flash/flash_firmware.h"

flash_firmware::flash_firmware(cartridge& cart, rom_bus bus, std::unique_ptr<flash_chip> chip)
    : cart_(cart), bus_(bus), chip_(std::move(chip)) {
  cart_.socket_attach(bus_, chip_.get());
}

flash_firmware::~flash_firmware() { cart_.socket_attach(bus_, nullptr); }

void flash_firmware::cycle(uint16_t chip_command, uint8_t value) {
  const uint16_t address = chip_command == 0x5555 ? config_.command_5555 : config_.command_2aaa;
  bus_write(address, value);
}

void flash_firmware::unlock(uint8_t command) {
  cycle(0x5555, 0xaa);
  cycle(0x2aaa, 0x55);
  cycle(0x5555, command);
}

void flash_firmware::bus_write(uint16_t address, uint8_t value) {
  if (bus_ == rom_bus::cpu) {
    cart_.cpu_write(address, value);
    cart_.idle();
  } else {
    cart_.ppu_write(address, value);
  }
}

uint8_t flash_firmware::bus_read(uint16_t address) {
  return bus_ == rom_bus::cpu ? cart_.cpu_read(address) : cart_.ppu_read(address);
}

// The host sends the erase without waiting: the firmware starts it and returns.
void flash_firmware::erase(uint16_t) {
  chip_->firmware_begin();
  chip_->firmware_wait();
  unlock(0x80);
  cycle(0x5555, 0xaa);
  cycle(0x2aaa, 0x55);
  cycle(0x5555, 0x10);
  chip_->firmware_end();
}

void flash_firmware::program(uint16_t address, const uint8_t* page, int length) {
  chip_->firmware_begin();
  const int unit = config_.page_size > 0 ? config_.page_size : 1;
  for (int start = 0; start < length; start += unit) {
    const int end = start + unit < length ? start + unit : length;
    bool blank = true;
    for (int i = start; i < end; ++i) blank = blank && page[i] == 0xff;
    if (blank && config_.page_size == 0) continue;  // an erased byte needs no program
    chip_->firmware_wait();
    unlock(0xa0);
    for (int i = start; i < end; ++i) bus_write(uint16_t(address + i), page[i]);
    chip_->firmware_wait();
  }
  chip_->firmware_end();
}

void flash_firmware::query(uint8_t reply[2]) {
  chip_->firmware_begin();
  chip_->firmware_wait();
  unlock(0x90);
  reply[0] = bus_read(config_.command_0000);
  reply[1] = bus_read(uint16_t(config_.command_0000 + 1));
  unlock(0xf0);
  chip_->firmware_end();
}
