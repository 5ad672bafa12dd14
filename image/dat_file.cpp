#include "image/dat_file.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

constexpr int64_t ines_header_bytes = 16;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

bool hex_parse(const std::string& text, uint32_t& value) {
  if (text.empty() || text.size() > 8 || !std::all_of(text.begin(), text.end(), ::isxdigit)) return false;
  value = static_cast<uint32_t>(std::stoul(text, nullptr, 16));
  return true;
}

dat_entry entry_of(const wxXmlNode* game, const wxXmlNode* rom) {
  dat_entry entry;
  entry.game = game->GetAttribute("name").utf8_string();
  long long size = -1;
  if (rom->GetAttribute("size").ToLongLong(&size)) entry.size = size;
  entry.has_crc = hex_parse(rom->GetAttribute("crc").utf8_string(), entry.crc);
  entry.sha1 = lower(rom->GetAttribute("sha1").utf8_string());
  return entry;
}

}  // namespace

step_result dat_load(const std::string& path, std::unique_ptr<dat_file>& loaded) {
  wxLogNull quiet;  // a malformed file would otherwise raise an error dialog
  wxXmlDocument document;
  if (!document.Load(wxString::FromUTF8(path)) || !document.GetRoot())
    return job_error(path + ": not a readable XML DAT");
  auto dat = std::make_unique<dat_file>();
  for (const wxXmlNode* game = document.GetRoot()->GetChildren(); game; game = game->GetNext()) {
    if (game->GetName() != "game" && game->GetName() != "machine") continue;
    for (const wxXmlNode* rom = game->GetChildren(); rom; rom = rom->GetNext())
      if (rom->GetName() == "rom") dat->entries.push_back(entry_of(game, rom));
  }
  if (dat->entries.empty()) return job_error(path + ": the DAT holds no ROM entries");
  // ROM data comes in whole 8 KiB units; a headered entry is 16 bytes more.
  dat->headered = std::any_of(dat->entries.begin(), dat->entries.end(),
                              [](const dat_entry& e) { return e.size > 0 && e.size % 0x2000 == ines_header_bytes; });
  loaded = std::move(dat);
  return {};
}

const dat_entry* dat_find(const dat_file& dat, const rom_digest& whole) {
  const std::string sha1 = sha1_hex(whole.sha1);
  for (const dat_entry& entry : dat.entries)
    if (entry.sha1 == sha1) return &entry;
  for (const dat_entry& entry : dat.entries)
    if (entry.sha1.empty() && entry.has_crc && entry.crc == whole.crc) return &entry;
  return nullptr;
}

void dat_lookup(const dat_file& dat, const rom_digest& whole, const log_sink& log) {
  if (dat.headered)
    log_printf(log,
               "note: this DAT's entries include a 16-byte header; korvu looks up the ROM data without it, "
               "so use a headerless DAT\n");
  const dat_entry* entry = dat_find(dat, whole);
  if (entry)
    log_printf(log, "DAT name: %s\n", entry->game.c_str());
  else
    log_printf(log, "not in the DAT\n");
}
