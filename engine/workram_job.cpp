#include "engine/workram_job.h"

#include <filesystem>
#include <fstream>

#include "engine/job_run.h"
#include "engine/workram_natives.h"

namespace {

// A save is written whole or not at all: a short or missing RAM image is
// refused before the reader is opened, so no work RAM gets undefined bytes.
bool ram_image_fits(dump_request& request) {
  std::error_code error;
  const auto size = std::filesystem::file_size(request.image_path, error);
  if (error || !std::filesystem::is_regular_file(request.image_path, error) ||
      !std::ifstream(request.image_path, std::ios::binary)) {
    log_printf(request.log, "RAM image open error\n");
    return false;
  }
  const auto wanted = static_cast<uintmax_t>(request.cpu.size);
  if (size < wanted) {
    log_printf(request.log, "RAM image is too short: 0x%06x of 0x%06x bytes\n", static_cast<int32_t>(size),
               request.cpu.size);
    return false;
  }
  if (size > wanted)
    log_printf(request.log, "RAM image is longer than the work RAM: its first 0x%06x bytes are written\n",
               request.cpu.size);
  return true;
}

job_entry workram_entry(const dump_request& request) {
  return {_SC("workram_rw"), "dump core script error\n", {request.cpu.increase}};
}

bool workram_real_run(dump_request& request) {
  return memory_job_real_run(request, workram_natives_register, workram_entry(request));
}

constexpr job_procedure<dump_request> workram_procedure = {workram_check, workram_real_run, true, false};

}  // namespace

bool workram_check(dump_request& request) {
  region_reset(request.cpu, "Workram");
  region_reset(request.ppu, "N/A");
  request.real_run = run_outcome::not_run;
  request.output_written = false;
  if (!job_script_run(request, workram_natives_register, script_run::test, workram_entry(request)) ||
      (request.kind == job_kind::ram_write && !ram_image_fits(request))) {
    request.cpu.data = {};
    return false;
  }
  return true;
}

bool workram_run(dump_request& request) { return job_run(request, workram_procedure); }
