#include "cli/cli_common.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "cli/cli_output.h"
#include "engine/workspace.h"
#include "image/file_io.h"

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
  command.add_option("--reader", choice.name, "reader: dummy, usb, sim:IMAGE.nes or sim:FILE.cart (a virtual reader)")
      ->capture_default_str();
  cli_add_usb_options(command, choice.usb);
}

const reader_ops* cli_reader_open_table(const cli_reader_choice& choice) {
  if (cli_usb_reader_named(choice.name)) return cli_usb_reader(choice.name, choice.usb);
  for (const reader_entry& entry : readers)
    if (choice.name == entry.name) return entry.table;
  std::fprintf(stderr, "unknown reader: %s\n", choice.name.c_str());
  return nullptr;
}

const std::filesystem::path& cli_workspace() {
  static const std::filesystem::path dir = workspace_choose(cli_log);
  return dir;
}

std::string cli_core_script(const std::string& name) {
  const std::filesystem::path in_workspace = cli_workspace() / name;
  if (std::filesystem::exists(in_workspace)) return in_workspace.string();
  return (shipped_data_dir() / name).string();
}

std::string cli_script(const std::string& path) {
  const std::string here = cli_existing_file(path);
  return here.empty() ? cli_existing_file((cli_workspace() / path).string()) : here;
}

std::string cli_existing_file(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  return std::filesystem::absolute(path, error).string();
}

bool cli_output_allowed(const std::string& path) {
  const step_result problem = job_output_problem(path);
  if (!problem) return true;
  std::fprintf(stderr, "%s\n", problem->what());
  return false;
}

std::unique_ptr<dump_request> cli_request(job_kind kind, const reader_ops* ops, const std::string& board,
                                          const std::string& image_path) {
  auto request = std::make_unique<dump_request>();
  request->kind = kind;
  request->script_path = board;
  request->image_path = image_path;
  job_use_reader(*request, ops);
  request->log = cli_log;
  request->core_script = cli_core_script("dumpcore.nut");
  return request;
}

bool cli_job_succeeded(bool (*job)(dump_request&), dump_request& request) {
  try {
    return job(request) && request.real_run == run_outcome::succeeded;
  } catch (const job_error& error) {
    cli_log.print(cli_log.user_data, "%s\n", error.what());
    return false;
  }
}
