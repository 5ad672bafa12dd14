// The Sunsoft chips' rules that a script can get wrong without the round trip
// noticing: the FME-7's $6000 window, the address lines each chip decodes,
// the lines the boards tie or gate.
#include <gtest/gtest.h>

#include "tests/sim/cart_fixture.h"

namespace {

constexpr size_t KiB = 1024;

struct sunsoft_cart : cart_fixture {
  sunsoft_cart(int mapper, size_t prg_size, size_t chr_size, uint64_t seed, size_t work_ram = 0)
      : cart_fixture(mapper, prg_size, chr_size, 0, seed, conflict_rule::and_with_rom, work_ram) {}
};

TEST(fme7, register_8_puts_rom_ram_or_nothing_at_6000) {
  for (uint64_t seed : {1, 2, 3}) {
    sunsoft_cart f(69, 256 * KiB, 128 * KiB, seed, 8 * KiB);
    f.cart->work_ram()[0x123] = 0x5a;
    // Command and parameter registers answer anywhere in their 8 KiB.
    f.cart->cpu_write(0x9abc, 8);
    f.cart->cpu_write(0xb321, 0x05);
    EXPECT_TRUE(f.prg_at(0x6000, 5, 8 * KiB)) << "ROM bank 5";
    f.cart->cpu_write(0xa000, 0x45);  // RAM selected, not enabled
    EXPECT_EQ(f.cart->cpu_read(0x6123), 0x61) << "open bus";
    f.cart->cpu_write(0x6123, 0x00);
    f.cart->cpu_write(0xa000, 0xc5);
    EXPECT_EQ(f.cart->cpu_read(0x6123), 0x5a) << "the disabled RAM took a write";
    f.cart->cpu_write(0x6123, 0xa5);
    EXPECT_EQ(f.cart->work_ram()[0x123], 0xa5);
  }
}

TEST(fme7, prg_banks_use_six_lines_and_the_last_bank_stays_at_e000) {
  sunsoft_cart f(69, 512 * KiB, 128 * KiB, 4);
  f.cart->cpu_write(0x8000, 0x0b);       // register 11: $C000
  f.cart->cpu_write(0xa000, 0xc0 | 63);  // bits 7-6 are not bank lines
  EXPECT_TRUE(f.prg_at(0xc000, 63, 8 * KiB));
  EXPECT_TRUE(f.prg_at(0xe000, 63, 8 * KiB));
}

TEST(sunsoft3, registers_answer_only_with_a11_set) {
  sunsoft_cart f(67, 128 * KiB, 128 * KiB, 5);
  f.cart->cpu_write(0xf800, 3);
  f.cart->cpu_write(0xf000, 5);  // A11 low: IRQ acknowledge
  EXPECT_TRUE(f.prg_at(0x8000, 3, 16 * KiB));
  f.cart->cpu_write(0xffff, 6);  // a mirror of $F800
  EXPECT_TRUE(f.prg_at(0x8000, 6, 16 * KiB));
  f.cart->cpu_write(0x9fff, 0x47);  // CHR bank 1, six lines
  EXPECT_TRUE(f.chr_at(0x0800, 7, 2 * KiB));
}

TEST(sunsoft1, the_upper_chr_bank_has_its_top_line_tied_high) {
  sunsoft_cart f(184, 32 * KiB, 32 * KiB, 6);
  f.cart->cpu_write(0x7fff, 0x02);  // upper bank 0: reads bank 4
  EXPECT_TRUE(f.chr_at(0x0000, 2, 4 * KiB));
  EXPECT_TRUE(f.chr_at(0x1000, 4, 4 * KiB));
}

TEST(sunsoft2, the_chr_ram_enable_of_the_3r_board_gates_the_ram) {
  sunsoft_cart f(93, 128 * KiB, 0, 7);
  uint16_t odd = 0xc000;  // a fixed-bank byte with bit 0 set lets the enable through the conflict
  while (!(f.cart->cpu_read(odd) & 1)) ++odd;
  f.cart->cpu_write(odd, 0xff);
  f.cart->ppu_write(0x0123, 0x3c);
  EXPECT_EQ(f.cart->ppu_read(0x0123), 0x3c);
  f.cart->cpu_write(odd, 0x00);
  EXPECT_EQ(f.cart->ppu_read(0x0123), 0x23) << "a disabled CHR RAM reads open bus";
  f.cart->ppu_write(0x0123, 0x99);
  f.cart->cpu_write(odd, 0xff);
  EXPECT_EQ(f.cart->ppu_read(0x0123), 0x3c) << "a disabled CHR RAM took a write";
}

}  // namespace
