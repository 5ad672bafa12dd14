#include "sim/flash/flash_cart.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "image/file_io.h"
#include "sim/flash/flash_firmware.h"
#include "sim/mapper_table.h"
#include "sim/sim_transport.h"

namespace fs = std::filesystem;

namespace {

// What boards have: 8 KiB of CHR RAM, up to 32 KiB on UNROM-512.
constexpr size_t chr_ram_smallest = 0x2000;
constexpr size_t chr_ram_largest = 0x8000;
// A chip a million times slower never gets ready for a job; far beyond it
// the chips' busy times no longer fit the clock's integers.
constexpr double time_scale_largest = 1e6;

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool parse_number(const std::string& text, unsigned long long& value) {
  try {
    size_t used = 0;
    value = std::stoull(text, &used, 0);
    return used == text.size();
  } catch (const std::exception&) {
    return false;
  }
}

step_result parse_stuck(const std::string& value, std::vector<stuck_bit>& stuck) {
  std::istringstream in(value);
  std::string address, bit, level;
  unsigned long long a = 0, b = 0, l = 0;
  if (!(in >> address >> bit >> level) || !parse_number(address, a) || !parse_number(bit, b) ||
      !parse_number(level, l) || b > 7 || l > 1)
    return job_error("stuck wants: chip address, bit 0-7, value 0 or 1");
  stuck.push_back({size_t(a), int(b), l == 1});
  return {};
}

step_result set_key(flash_cart& cart, const std::string& key, const std::string& value) {
  unsigned long long number = 0;
  if (key == "mapper") {
    if (!parse_number(value, number) || number > 0xfff) return job_error("mapper wants a number");
    cart.mapper = int(number);
  } else if (key == "mirroring") {
    if (value != "vertical" && value != "horizontal") return job_error("mirroring is vertical or horizontal");
    cart.wiring = value == "vertical" ? mirroring::vertical : mirroring::horizontal;
  } else if (key == "chr_ram") {
    if (!parse_number(value, number)) return job_error("chr_ram wants a number");
    cart.chr_ram = size_t(std::min<unsigned long long>(number, SIZE_MAX));
  } else if (key == "time_scale") {
    try {
      size_t used = 0;
      cart.time_scale = std::stod(value, &used);
      if (used != value.size()) return job_error("time_scale wants a number");
    } catch (const std::exception&) {
      return job_error("time_scale wants a number");
    }
  } else if (key.starts_with("prg.") || key.starts_with("chr.")) {
    std::optional<flash_cart_chip>& chip = key[0] == 'p' ? cart.prg : cart.chr;
    if (!chip) chip.emplace();
    const std::string field = key.substr(4);
    if (field == "chip") {
      if (!chip_model_find(value)) return job_error("unknown chip " + value);
      chip->model = value;
    } else if (field == "file") {
      chip->file = value;
    } else if (field == "stuck") {
      return parse_stuck(value, chip->stuck);
    } else {
      return job_error("unknown key " + key);
    }
  } else {
    return job_error("unknown key " + key);
  }
  return {};
}

std::string chip_lines(const char* bus, const std::optional<flash_cart_chip>& chip) {
  if (!chip) return {};
  std::string text = std::string(bus) + ".chip = " + chip->model + "\n" + bus + ".file = " + chip->file + "\n";
  for (const stuck_bit& s : chip->stuck) {
    char line[64];
    std::snprintf(line, sizeof line, "%s.stuck = 0x%06zx %d %d\n", bus, s.address, s.bit, s.value ? 1 : 0);
    text += line;
  }
  return text;
}

std::string chip_path(const std::string& cart_path, const flash_cart_chip& chip) {
  return (fs::path(cart_path).parent_path() / chip.file).string();
}

// The chip's cells from its file; erased where the file ends or is missing.
std::vector<uint8_t> chip_cells(const std::string& cart_path, const flash_cart_chip& chip) {
  std::vector<uint8_t> cells = file_load(chip_path(cart_path, chip));
  cells.resize(chip_model_find(chip.model)->capacity, 0xff);
  return cells;
}

// The board with the chips' cells; null when no emulated board takes these chips.
std::unique_ptr<cartridge> cart_board(const std::string& path, const flash_cart& cart) {
  cartridge_config config;
  config.mapper = cart.mapper;
  config.wiring = cart.wiring;
  config.prg = chip_cells(path, *cart.prg);
  if (cart.chr) config.chr = chip_cells(path, *cart.chr);
  config.chr_ram_size = cart.chr_ram;
  return cartridge_make(std::move(config));
}

flash_chip* socket_chip(virtual_reader& reader, int bus, rom_bus socket, const flash_cart& cart,
                        const flash_cart_chip& chip, std::vector<uint8_t>& cells) {
  auto made = flash_chip_make(*chip_model_find(chip.model), cells, cart.time_scale);
  for (const stuck_bit& s : chip.stuck) made->stick(s);
  flash_chip* kept = made.get();
  reader.flash_attach(bus, std::make_unique<flash_firmware>(reader.cart(), socket, std::move(made)));
  return kept;
}

}  // namespace

step_result flash_cart_read(const std::string& path, flash_cart& out) {
  std::ifstream in(path);
  if (!in) return job_error("cannot read " + path);
  out = {};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;  // a '#' elsewhere is part of the value (a file name)
    const auto equals = line.find('=');
    const step_result failed = equals == std::string::npos
                                   ? job_error("a line is key = value")
                                   : set_key(out, trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
    if (failed) return job_error(path + ":" + std::to_string(number) + ": " + failed->what());
  }
  for (const std::optional<flash_cart_chip>* chip : {&out.prg, &out.chr})
    if (*chip && ((*chip)->model.empty() || (*chip)->file.empty()))
      return job_error(path + ": a chip needs .chip and .file");
  if (!out.prg) return job_error(path + ": no program flash (prg.chip)");
  if (const step_result failed = flash_cart_check(out)) return job_error(path + ": " + failed->what());
  return {};
}

step_result flash_cart_check(const flash_cart& cart) {
  if (!mapper_find(cart.mapper)) return job_error("mapper " + std::to_string(cart.mapper) + " is not emulated");
  if (!cart.chr && (cart.chr_ram < chr_ram_smallest || cart.chr_ram > chr_ram_largest || cart.chr_ram % chr_ram_smallest))
    return job_error("chr_ram is 0x2000, 0x4000, 0x6000 or 0x8000 bytes (boards have 8 to 32 KiB of CHR RAM)");
  if (!(cart.time_scale >= 0 && cart.time_scale <= time_scale_largest))
    return job_error("time_scale is a number from 0 to " + std::to_string(int(time_scale_largest)));
  for (const std::optional<flash_cart_chip>* chip : {&cart.prg, &cart.chr})
    if (*chip && !chip_model_find((*chip)->model)) return job_error("unknown chip " + (*chip)->model);
  return {};
}

step_result flash_cart_write(const std::string& path, const flash_cart& cart) {
  char head[160];
  std::snprintf(head, sizeof head, "# korvu virtual flash cartridge\nmapper = %d\nmirroring = %s\n", cart.mapper,
                cart.wiring == mirroring::vertical ? "vertical" : "horizontal");
  std::string text = head + chip_lines("prg", cart.prg) + chip_lines("chr", cart.chr);
  if (!cart.chr) text += "chr_ram = 0x" + (std::ostringstream() << std::hex << cart.chr_ram).str() + "\n";
  text += "time_scale = " + (std::ostringstream() << cart.time_scale).str() + "\n";
  return file_save(reinterpret_cast<const uint8_t*>(text.data()), path, int64_t(text.size()));
}

step_result flash_cart_new(const std::string& path, flash_cart cart, bool replace) {
  const std::string stem = fs::path(path).stem().string();
  if (cart.prg) cart.prg->file = stem + ".prg";
  if (cart.chr) cart.chr->file = stem + ".chr";
  if (step_result failed = flash_cart_check(cart)) return failed;
  if (!cart_board(path, cart))
    return job_error("mapper " + std::to_string(cart.mapper) + " is not emulated with these chips");

  std::vector<std::string> targets = {path};
  for (const std::optional<flash_cart_chip>* chip : {&cart.prg, &cart.chr})
    if (*chip) targets.push_back(chip_path(path, **chip));
  std::error_code error;
  for (const std::string& target : targets)
    if (!replace && fs::exists(fs::symlink_status(target, error)))
      return job_error(target + " exists (--force replaces it and erases its chips)");

  // Nothing of a cartridge that could not be made whole stays behind.
  step_result failed;
  std::vector<std::string> written;
  for (const std::optional<flash_cart_chip>* chip : {&cart.prg, &cart.chr}) {
    if (!*chip || failed) continue;
    const std::vector<uint8_t> erased(chip_model_find((*chip)->model)->capacity, 0xff);
    const std::string target = chip_path(path, **chip);
    failed = file_save(erased.data(), target, int64_t(erased.size()));
    if (!failed) written.push_back(target);
  }
  if (!failed) failed = flash_cart_write(path, cart);
  if (failed)
    for (const std::string& target : written) fs::remove(target, error);
  return failed;
}

step_result flash_cart_reader::save() {
  cartridge& c = reader->cart();
  step_result failed = file_save(c.prg_memory().data(), prg_path, int64_t(c.prg_memory().size()));
  if (!failed && !chr_path.empty()) failed = file_save(c.chr_memory().data(), chr_path, int64_t(c.chr_memory().size()));
  return failed;
}

step_result flash_cart_open(const std::string& path, flash_cart_reader& out) {
  flash_cart cart;
  if (step_result failed = flash_cart_read(path, cart)) return failed;
  std::unique_ptr<cartridge> board = cart_board(path, cart);
  if (!board)
    return job_error(path + ": mapper " + std::to_string(cart.mapper) + " is not emulated with these chips");
  out.reader = std::make_shared<virtual_reader>(std::move(board));
  cartridge& c = out.reader->cart();
  out.prg = socket_chip(*out.reader, 1, rom_bus::cpu, cart, *cart.prg, c.prg_memory());
  out.chr = cart.chr ? socket_chip(*out.reader, 2, rom_bus::ppu, cart, *cart.chr, c.chr_memory()) : nullptr;
  out.prg_path = chip_path(path, *cart.prg);
  out.chr_path = cart.chr ? chip_path(path, *cart.chr) : std::string();
  return {};
}

step_result flash_cart_install(const std::string& path, int latency_ms) {
  std::shared_ptr<sim_file_lock> lock;
  if (step_result refused = sim_file_lock_take(path, lock)) return refused;
  auto opened = std::make_shared<flash_cart_reader>();
  if (step_result failed = flash_cart_open(path, *opened)) return failed;
  sim_device device;
  device.reader = opened->reader;
  device.latency_ms = latency_ms;
  device.fail_at = sim_fail_at_from_environment();
  device.lock = std::move(lock);
  device.on_close = [opened] {
    if (const step_result failed = opened->save())
      sim_save_failed(std::string("cannot save the flash contents: ") + failed->what());
  };
  auto transport = std::make_shared<sim_transport>();
  transport->add(std::move(device));
  usb_transport_select(transport);
  return {};
}
