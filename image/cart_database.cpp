#include "image/cart_database.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

namespace {

// The whole text must be 1 to 8 hexadecimal digits: no sign, prefix or blanks.
bool crc_parse(const wxString& text, uint32_t* crc) {
  if (text.empty() || text.length() > 8) return false;
  uint32_t value = 0;
  for (const wxUniChar c : text) {
    const int ch = c.GetValue();
    int digit;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      digit = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      digit = ch - 'A' + 10;
    } else {
      return false;
    }
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  *crc = value;
  return true;
}

std::string attribute(const wxXmlNode* node, const char* name, const char* absent) {
  return node->GetAttribute(name, absent).utf8_string();
}

}  // namespace

cart_database::cart_database() : document(std::make_unique<wxXmlDocument>()) {}
cart_database::~cart_database() = default;

std::unique_ptr<cart_database> cart_database_load(const std::string& path) {
  auto database = std::make_unique<cart_database>();
  wxLogNull quiet;  // a malformed file would otherwise raise an error dialog
  if (!database->document->Load(wxString::FromUTF8(path))) database->document = std::make_unique<wxXmlDocument>();
  return database;
}

bool cart_database_index(cart_database& database) {
  const wxXmlNode* root = database.document->IsOk() ? database.document->GetRoot() : nullptr;
  if (!root || !root->GetChildren()) return false;
  database.index.reserve(2200);
  for (const wxXmlNode* game = root->GetChildren(); game; game = game->GetNext()) {
    for (const wxXmlNode* cartridge = game->GetChildren(); cartridge; cartridge = cartridge->GetNext()) {
      wxString text;
      uint32_t crc;
      if (cartridge->GetAttribute("crc", &text) && crc_parse(text, &crc)) database.index[crc] = cartridge;
    }
  }
  return true;
}

std::unique_ptr<cart_database> cart_database_empty() { return std::make_unique<cart_database>(); }

void cart_database_lookup(const cart_database& database, uint32_t crc, const log_sink& log) {
  const auto found = database.index.find(crc);
  if (found == database.index.end()) return;
  const wxXmlNode* cartridge = found->second;
  const wxXmlNode* game = cartridge->GetParent();
  wxString name;
  if (!game->GetAttribute("altname", &name)) name = game->GetAttribute("name", "*error*");
  log_printf(log, "name:%s\n", name.utf8_str().data());
  log_printf(log, "region:%s catalog:%s revision:%s\n", attribute(game, "region", "*error*").c_str(),
             attribute(game, "catalog", "*error*").c_str(), attribute(cartridge, "revision", "(none)").c_str());
}
