#include "flash/flash_job.h"

#include "engine/job_run.h"
#include "flash/flash_natives.h"
#include "image/ines.h"
#include "reader/reader_ops.h"

namespace {

bool image_size_check(program_request& request, flash_region& region, const rom_area& area) {
  region.data = area.size > 0 ? area.data.data() : nullptr;
  region.size = area.size;
  region.offset = 0;
  region.config_pending = true;
  region.counted = 0;
  region.programmed = 0;
  region.length = 0;
  if (region.size == 0) region.transfer = transfer_mode::empty;
  if (region.device.capacity >= region.size) return true;
  log_printf(request.log, "%s", region.name);
  log_printf(request.log, " image size is larger than target device");
  return false;
}

bool run_core_entry(program_request& request, script_run run, const SQChar* entry) {
  request.reading_back = false;
  const flash_region& cpu = request.cpu;
  const flash_region& ppu = request.ppu;
  return job_script_run(request, flash_natives_register, run,
                        {entry,
                         "flash core script error\n",
                         {request.mapper, static_cast<SQInteger>(cpu.transfer), cpu.size, cpu.device.capacity,
                          static_cast<SQInteger>(ppu.transfer), ppu.size, ppu.device.capacity}});
}

bool totals_fit(program_request& request, const flash_region& region, const char* format) {
  if (region.size == 0 || region.counted % region.size == 0) return true;
  log_printf(request.log, format, region.counted, region.size);
  return false;
}

void gauge_prepare(flash_region& region) {
  region.config_pending = true;
  region.busy_since = std::chrono::steady_clock::now();
  region.progress.begin(region.counted);
}

const char* success_text(const program_request& request) {
  if (request.ops == &reader_dummy) return "programmed (dummy reader: nothing was checked)";
  return request.compare ? "programmed and read back equal" : "programmed; a page of every bank read back";
}

bool flash_test_run(program_request& request) {
  return run_core_entry(request, script_run::test, _SC("testrun")) &&
         totals_fit(request, request.cpu, "logical error: cpu_programsize is not connected 0x%06x/0x%06x\n") &&
         totals_fit(request, request.ppu, "logical error: ppu_programsize is not connected 0x%06x/0x%06x\n");
}

bool flash_real_run(program_request& request) {
  gauge_prepare(request.cpu);
  gauge_prepare(request.ppu);
  return run_core_entry(request, script_run::real, _SC("program")) && !request.verify_failed;
}

// The test run asks the cartridge for its mirroring; the reader's init is the dump's.
constexpr job_procedure<program_request> flash_procedure = {flash_test_run, flash_real_run, false, true};

}  // namespace

bool flash_program_job(program_request& request) {
  request.real_run = run_outcome::not_run;
  request.verify_failed = false;
  rom_image image;
  if (!ines_load(request.log, request.image_path, image)) {
    log_printf(request.log, "ROM image open error");
    return false;
  }
  request.mapper = image.mapper;
  request.mirroring = image.mirroring;
  request.cpu.name = "Program Flash";
  if (!image_size_check(request, request.cpu, image.program_rom)) return false;
  request.ppu.name = "Charcter Flash";
  if (!image_size_check(request, request.ppu, image.character_rom)) return false;
  if (!job_run(request, flash_procedure)) return false;
  if (request.real_run == run_outcome::succeeded) log_printf(request.log, "%s\n", success_text(request));
  return true;
}
