// A save is often the one thing a user cannot replace: before ram-write
// changes the cartridge it keeps the cartridge's save in a backup beside the
// input, and afterwards it reads the whole RAM back and compares it with the
// file (the job itself compares every block it writes).
#include "cli/cli_workram.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "cli/cli_output.h"
#include "engine/workram_job.h"
#include "image/file_io.h"

namespace {

namespace fs = std::filesystem;

struct workram_options {
  std::string board;
  std::string file;  // --out of ram-read, --in of ram-write
  cli_reader_choice reader;
  int increase = 1;
  bool no_backup = false;
};

const std::map<std::string, int> increase_choices = {{"x1", 1}, {"x2", 2}, {"x4", 4}};

// What the jobs of one command share.
struct workram_setup {
  std::string board;
  const reader_ops* ops;
  int increase;
};

// One work-RAM job from or into path; the RAM's size when its real run succeeded.
std::optional<int32_t> ram_job(const workram_setup& setup, int32_t mode, const std::string& path) {
  cli_gauge gauge;
  gauge.name = "Workram";
  std::unique_ptr<dump_request> request = cli_request(mode, setup.ops, setup.board, path);
  request->cpu.increase = setup.increase;
  request->cpu.progress = cli_progress(gauge);
  if (!cli_job_succeeded(workram_run, *request)) return std::nullopt;
  return request->cpu.size;
}

// A temporary file named prefix + six random characters, removed at the end.
class scratch_file {
 public:
  explicit scratch_file(const fs::path& prefix) {
    std::string pattern = prefix.string() + "XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
      ::close(fd);
      path_ = pattern;
    }
  }
  ~scratch_file() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove(path_, ignored);
  }
  scratch_file(const scratch_file&) = delete;
  scratch_file& operator=(const scratch_file&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Checked before the reader is opened, so that a long read is not made for nothing.
bool folder_writable(const std::string& file) {
  const fs::path folder = fs::absolute(file).parent_path();
  if (::access(folder.c_str(), W_OK) == 0) return true;
  std::fprintf(stderr, "cannot write into %s: %s\n", folder.c_str(), std::strerror(errno));
  return false;
}

// The board script and the reader, or the exit status that ends the command.
std::optional<workram_setup> setup_for(const workram_options& options, int& status) {
  const std::string board = cli_script(options.board);
  if (board.empty()) {
    std::fprintf(stderr, "board script not found: %s\n", options.board.c_str());
    status = exit_failed;
    return std::nullopt;
  }
  const reader_ops* ops = cli_reader_open_table(options.reader);
  if (!ops) {
    status = exit_usage;
    return std::nullopt;
  }
  return workram_setup{board, ops, options.increase};
}

int run_ram_read(const workram_options& options) {
  int status = exit_failed;
  const std::optional<workram_setup> setup = setup_for(options, status);
  if (!setup) return status;
  if (!folder_writable(options.file)) return exit_failed;
  const std::optional<int32_t> size = ram_job(*setup, 1, options.file);
  if (!size) return exit_failed;
  cli_log.print(cli_log.user_data, "%s: work RAM, 0x%06x bytes\n", options.file.c_str(), *size);
  return exit_done;
}

// game.sav -> game-backup-20261221-093015.sav beside it, never an existing file.
std::string backup_path(const std::string& input) {
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  const fs::path in = fs::absolute(input);
  const fs::path base = in.parent_path() / (in.stem().string() + "-backup-" + stamp);
  fs::path path = base.string() + in.extension().string();
  for (int n = 2; fs::exists(path); n++) path = base.string() + "-" + std::to_string(n) + in.extension().string();
  return path.string();
}

// The first difference between the file written and the RAM read back, or nothing.
std::optional<size_t> first_difference(const std::string& written, const std::string& read_back) {
  std::vector<uint8_t> expected = file_load(written);
  const std::vector<uint8_t> actual = file_load(read_back);
  if (expected.size() > actual.size()) expected.resize(actual.size());  // past the RAM the file is not written
  if (expected.size() < actual.size()) return expected.size();
  const auto [at, ignored] = std::mismatch(expected.begin(), expected.end(), actual.begin());
  if (at == expected.end()) return std::nullopt;
  return static_cast<size_t>(at - expected.begin());
}

int run_ram_write(const workram_options& options) {
  int status = exit_failed;
  const std::optional<workram_setup> setup = setup_for(options, status);
  if (!setup) return status;
  std::error_code error;
  if (!fs::is_regular_file(options.file, error)) {
    std::fprintf(stderr, "RAM image not found: %s\n", options.file.c_str());
    return exit_failed;
  }

  std::string backup;
  if (!options.no_backup) {
    backup = backup_path(options.file);
    if (!folder_writable(backup) || !ram_job(*setup, 1, backup)) {
      std::fprintf(stderr, "no backup of the cartridge's save could be made: the cartridge was not written\n");
      return exit_failed;
    }
    cli_log.print(cli_log.user_data, "the cartridge's save before writing is in %s\n", backup.c_str());
  }
  const auto tell_backup = [&backup] {
    if (!backup.empty()) std::fprintf(stderr, "the cartridge's earlier save is in %s\n", backup.c_str());
  };

  if (!ram_job(*setup, 2, options.file)) {
    tell_backup();
    return exit_failed;
  }
  const scratch_file read_back(fs::temp_directory_path() / "korvu-readback-");
  if (read_back.path().empty() || !ram_job(*setup, 1, read_back.path())) {
    std::fprintf(stderr, "the work RAM could not be read back to check the write\n");
    tell_backup();
    return exit_failed;
  }
  if (const std::optional<size_t> at = first_difference(options.file, read_back.path())) {
    std::fprintf(stderr, "read-back differs from %s at offset 0x%06zx\n", options.file.c_str(), *at);
    tell_backup();
    return exit_failed;
  }
  cli_log.print(cli_log.user_data, "read-back matches %s\n", options.file.c_str());
  return exit_done;
}

// The options both commands take besides their file.
CLI::App* workram_command(CLI::App& app, const char* name, const char* help, workram_options& options) {
  CLI::App* command = app.add_subcommand(name, help);
  command->add_option("--board", options.board, "board script with work RAM access (*.ae, *.ag)")->required();
  cli_add_reader_options(*command, options.reader);
  command->add_option("--increase", options.increase, "work RAM size: x1, x2 or x4 of the script's")
      ->transform(CLI::CheckedTransformer(increase_choices, CLI::ignore_case))
      ->default_str("x1");
  return command;
}

}  // namespace

cli_command cli_add_ram_read(CLI::App& app) {
  auto options = std::make_shared<workram_options>();
  CLI::App* read = workram_command(app, "ram-read", "read a cartridge's work RAM into a raw RAM image", *options);
  read->add_option("--out", options->file, "RAM image (.sav) to write")->required();
  return {read, [options] { return run_ram_read(*options); }};
}

cli_command cli_add_ram_write(CLI::App& app) {
  auto options = std::make_shared<workram_options>();
  CLI::App* write = workram_command(app, "ram-write", "write a raw RAM image into a cartridge's work RAM", *options);
  write->add_option("--in", options->file, "RAM image (.sav) to write into the cartridge")->required();
  write->add_flag("--no-backup", options->no_backup, "do not read the cartridge's save into a backup file first");
  return {write, [options] { return run_ram_write(*options); }};
}
