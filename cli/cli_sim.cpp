#include "cli/cli_sim.h"

#include <cstdio>
#include <map>
#include <memory>

#include "sim/flash/flash_cart.h"

namespace {

struct new_cart_options {
  std::string path;
  int mapper = 0;
  std::string prg_chip;
  std::string chr_chip;
  std::string wiring = "vertical";
  size_t chr_ram = 0x2000;
  double time_scale = 1.0;
  bool force = false;
};

int run_new_cart(const new_cart_options& options) {
  flash_cart cart;
  cart.mapper = options.mapper;
  cart.wiring = options.wiring == "vertical" ? mirroring::vertical : mirroring::horizontal;
  cart.prg = flash_cart_chip{options.prg_chip, "", {}};
  if (!options.chr_chip.empty()) cart.chr = flash_cart_chip{options.chr_chip, "", {}};
  cart.chr_ram = options.chr_ram;
  cart.time_scale = options.time_scale;
  const step_result failed = flash_cart_new(options.path, cart, options.force);
  if (!failed) return exit_done;
  std::fprintf(stderr, "%s\n", failed->what());
  return exit_failed;
}

}  // namespace

cli_command cli_add_sim(CLI::App& app) {
  auto options = std::make_shared<new_cart_options>();
  CLI::App* sim = app.add_subcommand("sim", "virtual cartridges for --reader sim:FILE");
  sim->require_subcommand(1);
  CLI::App* make = sim->add_subcommand("new-cart", "make a blank virtual flash cartridge (FILE.cart and its chip files)");
  make->add_option("file", options->path, "the .cart file to write")->required();
  make->add_option("--mapper", options->mapper, "the board: an emulated mapper number (0 NROM, 4 MMC3, 30 UNROM-512)")
      ->capture_default_str();
  make->add_option("--prg-chip", options->prg_chip, "the program flash chip")->required();
  make->add_option("--chr-chip", options->chr_chip, "the character flash chip (none: CHR RAM)");
  make->add_option("--mirroring", options->wiring, "hardwired mirroring")
      ->check(CLI::IsMember({"vertical", "horizontal"}))
      ->capture_default_str();
  make->add_option("--chr-ram", options->chr_ram, "CHR RAM bytes without a character flash")->capture_default_str();
  make->add_option("--time-scale", options->time_scale, "1 = the chips' datasheet times, 0 = instant")
      ->capture_default_str();
  make->add_flag("--force", options->force, "replace an existing cartridge and its chip files (erases them)");
  return {make, [options] { return run_new_cart(*options); }};
}
