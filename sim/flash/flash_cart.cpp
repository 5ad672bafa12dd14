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

std::string parse_stuck(const std::string& value, std::vector<stuck_bit>& stuck) {
  std::istringstream in(value);
  std::string address, bit, level;
  unsigned long long a = 0, b = 0, l = 0;
  if (!(in >> address >> bit >> level) || !parse_number(address, a) || !parse_number(bit, b) ||
      !parse_number(level, l) || b > 7 || l > 1)
    return "stuck wants: chip address, bit 0-7, value 0 or 1";
  stuck.push_back({size_t(a), int(b), l == 1});
  return {};
}

std::string set_key(flash_cart& cart, const std::string& key, const std::string& value) {
  unsigned long long number = 0;
  if (key == "mapper") {
    if (!parse_number(value, number) || number > 0xfff) return "mapper wants a number";
    cart.mapper = int(number);
  } else if (key == "mirroring") {
    if (value != "vertical" && value != "horizontal") return "mirroring is vertical or horizontal";
    cart.wiring = value == "vertical" ? mirroring::vertical : mirroring::horizontal;
  } else if (key == "chr_ram") {
    if (!parse_number(value, number) || number == 0 || number % 0x2000 != 0) return "chr_ram wants 8 KiB units";
    cart.chr_ram = size_t(number);
  } else if (key == "time_scale") {
    try {
      cart.time_scale = std::stod(value);
    } catch (const std::exception&) {
      return "time_scale wants a number";
    }
    if (cart.time_scale < 0) return "time_scale must not be negative";
  } else if (key.starts_with("prg.") || key.starts_with("chr.")) {
    std::optional<flash_cart_chip>& chip = key[0] == 'p' ? cart.prg : cart.chr;
    if (!chip) chip.emplace();
    const std::string field = key.substr(4);
    if (field == "chip") {
      if (!chip_model_find(value)) return "unknown chip " + value;
      chip->model = value;
    } else if (field == "file") {
      chip->file = value;
    } else if (field == "stuck") {
      return parse_stuck(value, chip->stuck);
    } else {
      return "unknown key " + key;
    }
  } else {
    return "unknown key " + key;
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

flash_chip* socket_chip(virtual_reader& reader, int bus, rom_bus socket, const flash_cart& cart,
                        const flash_cart_chip& chip, std::vector<uint8_t>& cells) {
  auto made = flash_chip_make(*chip_model_find(chip.model), cells, cart.time_scale);
  for (const stuck_bit& s : chip.stuck) made->stick(s);
  flash_chip* kept = made.get();
  reader.flash_attach(bus, std::make_unique<flash_firmware>(reader.cart(), socket, std::move(made)));
  return kept;
}

}  // namespace

std::string flash_cart_read(const std::string& path, flash_cart& out) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  out = {};
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const auto equals = line.find('=');
    const std::string failure = equals == std::string::npos
                                    ? "a line is key = value"
                                    : set_key(out, trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
    if (!failure.empty()) return path + ":" + std::to_string(number) + ": " + failure;
  }
  for (const std::optional<flash_cart_chip>* chip : {&out.prg, &out.chr})
    if (*chip && ((*chip)->model.empty() || (*chip)->file.empty())) return path + ": a chip needs .chip and .file";
  if (!out.prg) return path + ": no program flash (prg.chip)";
  return {};
}

std::string flash_cart_write(const std::string& path, const flash_cart& cart) {
  char head[160];
  std::snprintf(head, sizeof head, "# korvu virtual flash cartridge\nmapper = %d\nmirroring = %s\n", cart.mapper,
                cart.wiring == mirroring::vertical ? "vertical" : "horizontal");
  std::string text = head + chip_lines("prg", cart.prg) + chip_lines("chr", cart.chr);
  if (!cart.chr) text += "chr_ram = 0x" + (std::ostringstream() << std::hex << cart.chr_ram).str() + "\n";
  text += "time_scale = " + (std::ostringstream() << cart.time_scale).str() + "\n";
  return file_save(reinterpret_cast<const uint8_t*>(text.data()), path, int64_t(text.size()));
}

std::string flash_cart_new(const std::string& path, flash_cart cart) {
  const std::string stem = fs::path(path).stem().string();
  for (auto [chip, extension] : {std::pair{&cart.prg, ".prg"}, std::pair{&cart.chr, ".chr"}}) {
    if (!*chip) continue;
    const chip_model* model = chip_model_find((*chip)->model);
    if (!model) return "unknown chip " + (*chip)->model;
    (*chip)->file = stem + extension;
    const std::vector<uint8_t> erased(model->capacity, 0xff);
    const std::string failure = file_save(erased.data(), chip_path(path, **chip), int64_t(erased.size()));
    if (!failure.empty()) return failure;
  }
  return flash_cart_write(path, cart);
}

std::string flash_cart_reader::save() {
  cartridge& c = reader->cart();
  std::string failure = file_save(c.prg_memory().data(), prg_path, int64_t(c.prg_memory().size()));
  if (failure.empty() && !chr_path.empty())
    failure = file_save(c.chr_memory().data(), chr_path, int64_t(c.chr_memory().size()));
  return failure;
}

std::string flash_cart_open(const std::string& path, flash_cart_reader& out) {
  flash_cart cart;
  if (std::string failure = flash_cart_read(path, cart); !failure.empty()) return failure;
  cartridge_config config;
  config.mapper = cart.mapper;
  config.wiring = cart.wiring;
  config.prg = chip_cells(path, *cart.prg);
  if (cart.chr) config.chr = chip_cells(path, *cart.chr);
  config.chr_ram_size = cart.chr_ram;
  std::unique_ptr<cartridge> board = cartridge_make(std::move(config));
  if (!board) return path + ": mapper " + std::to_string(cart.mapper) + " is not emulated with these chips";
  out.reader = std::make_shared<virtual_reader>(std::move(board));
  cartridge& c = out.reader->cart();
  out.prg = socket_chip(*out.reader, 1, rom_bus::cpu, cart, *cart.prg, c.prg_memory());
  out.chr = cart.chr ? socket_chip(*out.reader, 2, rom_bus::ppu, cart, *cart.chr, c.chr_memory()) : nullptr;
  out.prg_path = chip_path(path, *cart.prg);
  out.chr_path = cart.chr ? chip_path(path, *cart.chr) : std::string();
  return {};
}

std::string flash_cart_install(const std::string& path, int latency_ms) {
  auto opened = std::make_shared<flash_cart_reader>();
  if (std::string failure = flash_cart_open(path, *opened); !failure.empty()) return failure;
  sim_device device;
  device.reader = opened->reader;
  device.latency_ms = latency_ms;
  device.on_close = [opened] {
    const std::string failure = opened->save();
    if (!failure.empty()) std::fprintf(stderr, "cannot save the flash contents: %s\n", failure.c_str());
  };
  auto transport = std::make_shared<sim_transport>();
  transport->add(std::move(device));
  usb_transport_select(transport);
  return {};
}
