// One line per shipped board script: file name, the iNES mappers it handles
// (comma-separated), its description, the jobs it can do ("dump", with
// ",workram" when it reaches the work RAM and ",flash" when it programs
// flash); tab-separated. Only the top levels of the core script and the board
// script run, in a VM without natives.
#include "cli/cli_boards.h"

#include "script/squirrel_narrow.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/workspace.h"
#include "script/script_host.h"

namespace {

constexpr const char* board_extensions[] = {".ad", ".ae", ".af", ".ag"};

struct board_line {
  std::string mappers;
  std::string description;
  bool workram = false;
  bool flash = false;
};

// Pushes board[key]; false (nothing pushed) when the table has no such slot.
bool board_field(HSQUIRRELVM vm, const SQChar* key) {
  sq_pushstring(vm, key, -1);
  return SQ_SUCCEEDED(sq_get(vm, -2));
}

// Whether the table at the negative index `at` has a slot `key`; pushes nothing.
bool has_slot(HSQUIRRELVM vm, SQInteger at, const SQChar* key) {
  sq_pushstring(vm, key, -1);
  const bool found = SQ_SUCCEEDED(sq_get(vm, at - 1));
  if (found) sq_pop(vm, 1);
  return found;
}

std::string integer_text(HSQUIRRELVM vm, SQInteger at) {
  SQInteger value = 0;
  return SQ_SUCCEEDED(sq_getinteger(vm, at, &value)) ? std::to_string(value) : std::string();
}

// Reads `board` from the root table the script's top level filled.
bool board_read(HSQUIRRELVM vm, board_line& line) {
  sq_pushroottable(vm);
  if (!board_field(vm, _SC("board")) || sq_gettype(vm, -1) != OT_TABLE) return false;
  const bool has_handles = board_field(vm, _SC("handles"));
  if (has_handles && sq_gettype(vm, -1) == OT_ARRAY) {
    sq_pushnull(vm);
    while (SQ_SUCCEEDED(sq_next(vm, -2))) {
      line.mappers += (line.mappers.empty() ? "" : ",") + integer_text(vm, -1);
      sq_pop(vm, 2);
    }
    sq_pop(vm, 2);  // the iterator and the array
  } else {
    if (has_handles) sq_pop(vm, 1);
    if (!board_field(vm, _SC("mappernum"))) return false;
    line.mappers = integer_text(vm, -1);
    sq_pop(vm, 1);
  }
  // Work RAM takes both: the RAM's sizes and the function that moves it.
  line.workram = has_slot(vm, -1, _SC("cpu_ram")) && has_slot(vm, -2, _SC("cpu_ram_access"));
  // Flash takes the program flash's area and the thread that programs it.
  line.flash = has_slot(vm, -1, _SC("cpu_flash")) && has_slot(vm, -2, _SC("cpu_transfer"));
  const SQChar* text = _SC("");
  if (board_field(vm, _SC("description"))) {
    sq_getstring(vm, -1, &text);
    line.description = text;
  }
  return !line.mappers.empty();
}

// A script's own errors go to stderr, away from the list.
void error_vprint(void*, const char* format, va_list args) { std::vfprintf(stderr, format, args); }
void error_print(void*, const char* format, ...) {
  va_list args;
  va_start(args, format);
  error_vprint(nullptr, format, args);
  va_end(args);
}

// The core script goes first: it only defines functions, among them the
// helpers that a board script's top level may use (board_include).
bool board_load(const std::filesystem::path& core, const std::filesystem::path& script, board_line& line) {
  const log_sink errors{nullptr, error_print, error_vprint};
  script_vm vm(&errors);
  if (!script_load(vm, core.string()) || !script_load(vm, script.string())) return false;
  const SQInteger top = sq_gettop(vm);
  const bool read = board_read(vm, line);
  sq_settop(vm, top);
  return read;
}

int run_boards() {
  const std::filesystem::path folder = shipped_data_dir();
  std::vector<std::filesystem::path> scripts;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file(error) &&
        std::find(std::begin(board_extensions), std::end(board_extensions), extension) != std::end(board_extensions))
      scripts.push_back(entry.path());
  }
  std::sort(scripts.begin(), scripts.end());
  int status = exit_done;
  for (const std::filesystem::path& script : scripts) {
    board_line line;
    if (!board_load(folder / "dumpcore.nut", script, line)) {
      std::fprintf(stderr, "%s: no board table\n", script.filename().c_str());
      status = exit_failed;
      continue;
    }
    const std::string jobs = std::string("dump") + (line.workram ? ",workram" : "") + (line.flash ? ",flash" : "");
    std::printf("%s\t%s\t%s\t%s\n", script.filename().c_str(), line.mappers.c_str(), line.description.c_str(),
                jobs.c_str());
  }
  return status;
}

}  // namespace

cli_command cli_add_boards(CLI::App& app) {
  CLI::App* boards = app.add_subcommand("boards", "list the shipped board scripts and the mappers they dump");
  return {boards, run_boards};
}
