// A dirty or badly seated cartridge: now and then a read sees one data bit
// flipped, or, when an address line does not make contact, the byte at the
// address that differs in that line.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "base/job_error.h"
#include "sim/cartridge.h"

struct flaky_setting {
  double rate = 0;            // chance of one read going wrong
  bool address_line = false;  // false: a data bit
  int line = -1;              // D0-D7 or A0-A14; -1: any data bit
  uint64_t seed = 0;
};

class flaky_contact {
 public:
  explicit flaky_contact(const flaky_setting& setting) : setting_(setting), random_(setting.seed) {}

  uint8_t cpu_read(cartridge& cart, uint16_t address) {
    return read(address, 15, [&](uint16_t a) { return cart.cpu_read(a); });
  }
  uint8_t ppu_read(cartridge& cart, uint16_t address) {
    return read(address, 14, [&](uint16_t a) { return cart.ppu_read(a); });
  }

 private:
  // address_lines: how many lines the bus takes to the cartridge.
  template <typename bus_read>
  uint8_t read(uint16_t address, int address_lines, bus_read bus) {
    if (!std::bernoulli_distribution(setting_.rate)(random_)) return bus(address);
    if (setting_.address_line)
      return setting_.line < address_lines ? bus(uint16_t(address ^ (1 << setting_.line))) : bus(address);
    const int bit = setting_.line >= 0 ? setting_.line : std::uniform_int_distribution<int>(0, 7)(random_);
    return uint8_t(bus(address) ^ (1 << bit));
  }

  flaky_setting setting_;
  std::mt19937_64 random_;
};

// Parses "RATE[,LINE]": RATE from 0 to 1, LINE D0-D7 (a data bit) or A0-A14
// (an address line); without LINE any data bit.
[[nodiscard]] step_result flaky_parse(const std::string& text, flaky_setting& setting);
