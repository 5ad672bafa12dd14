#include "cli/cli_program.h"

#include <cstdio>
#include <map>
#include <memory>

#include "cli/cli_output.h"
#include "flash/flash_job.h"

namespace {

struct program_options {
  std::string board;
  std::string image;
  std::string prg_device;
  std::string chr_device;
  transfer_mode prg_mode = transfer_mode::full;
  transfer_mode chr_mode = transfer_mode::full;
  bool compare = false;
  bool any_mapper = false;
  cli_reader_choice reader;
};

const std::map<std::string, transfer_mode> mode_choices = {{"full", transfer_mode::full},
                                                          {"top", transfer_mode::top},
                                                          {"bottom", transfer_mode::bottom},
                                                          {"empty", transfer_mode::empty}};

bool device_load(const std::string& name, flash_device& device, const std::string& file) {
  if (flash_device_load(name.c_str(), device, file)) return true;
  cli_log.print(cli_log.user_data, "unknown flash memory device %s\n", name.c_str());
  return false;
}

int run_program(const program_options& options) {
  const std::string board = cli_script(options.board);
  if (board.empty()) {
    std::fprintf(stderr, "board script not found: %s\n", options.board.c_str());
    return exit_failed;
  }
  const std::string devices = cli_core_script(flash_device_file);
  auto request = std::make_unique<program_request>();
  if (!device_load(options.prg_device, request->cpu.device, devices) ||
      !device_load(options.chr_device, request->ppu.device, devices))
    return exit_failed;
  const reader_ops* ops = cli_reader_open_table(options.reader);
  if (!ops) return exit_usage;

  cli_gauge program;
  program.name = "Program Flash";
  cli_gauge character;
  character.name = "Charcter Flash";
  request->script_path = board;
  request->image_path = options.image;
  job_use_reader(*request, ops);
  request->cpu.transfer = options.prg_mode;
  request->ppu.transfer = options.chr_mode;
  request->cpu.progress = cli_progress(program);
  request->ppu.progress = cli_progress(character);
  request->compare = options.compare;
  request->any_mapper = options.any_mapper;
  request->device_table = devices;
  request->log = cli_log;
  request->core_script = cli_core_script("programcore.nut");
  try {
    if (!flash_program_job(*request)) return exit_failed;
  } catch (const job_error& error) {
    cli_log.print(cli_log.user_data, "%s\n", error.what());
    return exit_failed;
  }
  return request->real_run == run_outcome::succeeded ? exit_done : exit_failed;
}

// The page fills two lists with the same names: only the first is printed.
void name_print(void* count, const char* name) {
  if (!count) return;
  std::printf("%s\n", name);
  ++*static_cast<int*>(count);
}

int run_devices() {
  int count = 0;
  flash_device_list({&count, nullptr, name_print}, cli_core_script(flash_device_file));
  if (count > 0) return exit_done;
  cli_log.print(cli_log.user_data, "warning: flash device parameter not found\n");
  return exit_failed;
}

}  // namespace

cli_command cli_add_program(CLI::App& app) {
  auto options = std::make_shared<program_options>();
  CLI::App* program = app.add_subcommand("program", "program a flash cartridge from an iNES image");
  program->add_option("--board", options->board, "flash board script (.af or .ag)")->required();
  program->add_option("--image", options->image, "iNES image to program")->required()->check(CLI::ExistingFile);
  program->add_option("--prg-device", options->prg_device, "program flash device (korvu-cli devices)")->required();
  program->add_option("--chr-device", options->chr_device, "character flash device (korvu-cli devices)")->required();
  program->add_option("--prg-mode", options->prg_mode, "what to program: full, top, bottom or empty")
      ->transform(CLI::CheckedTransformer(mode_choices, CLI::ignore_case))
      ->default_str("full");
  program->add_option("--chr-mode", options->chr_mode, "what to program: full, top, bottom or empty")
      ->transform(CLI::CheckedTransformer(mode_choices, CLI::ignore_case))
      ->default_str("full");
  program->add_flag("--compare", options->compare, "read every programmed block back and compare it");
  program->add_flag("--any-mapper", options->any_mapper,
                    "program an image whose mapper is not one the board script takes");
  cli_add_reader_options(*program, options->reader);
  return {program, [options] { return run_program(*options); }};
}

cli_command cli_add_devices(CLI::App& app) {
  CLI::App* devices = app.add_subcommand("devices", "list the flash devices that can be programmed");
  return {devices, run_devices};
}
