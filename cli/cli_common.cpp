#include "cli/cli_common.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

struct reader_entry {
  const char* name;
  const reader_ops* table;
};

const reader_entry readers[] = {
    {"dummy", &reader_dummy},
};

}  // namespace

void cli_add_reader_options(CLI::App& command, cli_reader_choice& choice) {
  command.add_option("--reader", choice.name, "reader: dummy or usb")->capture_default_str();
}

const reader_ops* cli_reader_open_table(const cli_reader_choice& choice) {
  for (const reader_entry& entry : readers)
    if (choice.name == entry.name) return entry.table;
  std::fprintf(stderr, "unknown reader: %s\n", choice.name.c_str());
  return nullptr;
}

std::string cli_core_script(const std::string& name) {
  if (std::filesystem::exists(name)) return name;
  return (std::filesystem::path(KORVU_DATA_DIR) / name).string();
}

std::string cli_existing_file(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  return std::filesystem::absolute(path, error).string();
}
