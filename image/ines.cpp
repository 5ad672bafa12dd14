#include "image/ines.h"

#include <algorithm>
#include <cstring>

#include "image/crc32.h"
#include "image/file_io.h"

bool rom_mirror_check(const log_sink& log, rom_area& area, int32_t minimum) {
  const uint8_t* data = area.data.data();
  for (int32_t half = area.size / 2; half >= minimum; half /= 2) {
    if (std::memcmp(data, data + half, static_cast<size_t>(half)) != 0) {
      if (2 * half != area.size) {
        log_printf(log, "mirroring %s ROM fixed\n", area.name);
        area.size = 2 * half;
      }
      return true;
    }
  }
  // A ROM smaller than its minimum is judged on the bytes it has and never grown.
  const int32_t judged = std::min(area.size, minimum);
  if (std::all_of(data, data + judged, [](uint8_t b) { return b == 0xFF; })) {
    log_printf(log, "error: data is all 0xff\n");
    return false;
  }
  if (area.size > minimum) {
    log_printf(log, "mirroring %s ROM fixed\n", area.name);
    area.size = minimum;
  }
  return true;
}

namespace {

void report(const log_sink& log, const rom_area& area) {
  if (area.size == 0)
    log_printf(log, "%s RAM\n", area.name);
  else
    log_printf(log, "%s ROM: size 0x%06x, crc32 0x%08x\n", area.name, area.size, crc32(area.data.data(), area.size));
}

}  // namespace

uint32_t ines_save(const log_sink& log, rom_image& image, const std::string& path, bool* written) {
  if (written) *written = false;
  rom_area& prg = image.program_rom;
  rom_area& chr = image.character_rom;
  bool checked = true;
  if (prg.size >= program_unit) checked = rom_mirror_check(log, prg, program_unit);
  if (chr.size != 0) checked = rom_mirror_check(log, chr, character_unit) && checked;
  if (!checked) return 0;

  log_printf(log, "%s, mapper %d\n", path.c_str(), image.mapper);
  report(log, prg);
  report(log, chr);

  uint8_t header[ines_header_size] = {'N', 'E', 'S', 0x1A};
  header[4] = static_cast<uint8_t>(prg.size / program_unit);
  header[5] = static_cast<uint8_t>(chr.size / character_unit);
  header[6] = static_cast<uint8_t>((image.mirroring == 1 ? 1 : 0) + (image.battery == 1 ? 2 : 0) +
                                   16 * (image.mapper & 0x0F));
  header[7] = static_cast<uint8_t>(image.mapper & 0xF0);

  std::vector<file_part> parts;
  if (prg.size >= program_unit) parts.push_back({header, ines_header_size});
  parts.push_back({prg.data.data(), prg.size});
  uint32_t crc = crc32(prg.data.data(), prg.size);
  if (chr.size != 0) {
    parts.push_back({chr.data.data(), chr.size});
    crc = crc32_update(crc, chr.data.data(), chr.size);
  }
  const std::string failure = file_save_parts(path, parts);
  if (!failure.empty()) {
    log_printf(log, "%s: image save error, %s\n", path.c_str(), failure.c_str());
    return 0;
  }
  if (written) *written = true;
  return crc;
}

bool ines_load(const log_sink& log, const std::string& path, rom_image& image) {
  const std::vector<uint8_t> file = file_load(path);
  if (file.size() <= 16399) return false;
  if (std::memcmp(file.data(), "NES\x1A", 4) != 0) {
    log_printf(log, "NES header identify error\n");
    return false;
  }
  image.mirroring = file[6] & 1;
  image.mapper = (file[6] >> 4) | (file[7] & 0xF0);
  const int64_t prg_size = int64_t{file[4]} * program_unit;
  const int64_t chr_size = int64_t{file[5]} * character_unit;
  if (static_cast<int64_t>(file.size()) != ines_header_size + prg_size + chr_size) {
    log_printf(log, "NES header filesize error\n");
    return false;
  }
  const auto prg_begin = file.begin() + ines_header_size;
  image.program_rom.size = static_cast<int32_t>(prg_size);
  image.program_rom.data.assign(prg_begin, prg_begin + prg_size);
  image.character_rom.size = static_cast<int32_t>(chr_size);
  image.character_rom.data.assign(prg_begin + prg_size, file.end());
  return true;
}

void rom_image_free(rom_image& image) {
  image.program_rom.data = {};
  image.character_rom.data = {};
}
