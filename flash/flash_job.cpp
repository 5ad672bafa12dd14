#include "flash/flash_job.h"

#include "engine/reader_session.h"
#include "engine/shared_natives.h"
#include "flash/flash_natives.h"
#include "image/ines.h"
#include "reader/reader_ops.h"
#include "script/script_host.h"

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

using native_binder = void (*)(HSQUIRRELVM vm);

bool run_core_entry(program_request& request, native_binder bind, const SQChar* entry, bool real) {
  request.reading_back = false;
  script_vm vm(&request.log, &request.control);
  bind(vm);
  request.real_vm = real ? static_cast<HSQUIRRELVM>(vm) : nullptr;
  if (!script_load(vm, request.core_script)) {
    if (!request.control.failing()) log_printf(request.log, "flash core script error\n");
    return false;
  }
  const flash_region& cpu = request.cpu;
  const flash_region& ppu = request.ppu;
  return script_call(vm, entry, &request, request.script_path,
                     {request.mapper, static_cast<SQInteger>(cpu.transfer), cpu.size, cpu.device.capacity,
                      static_cast<SQInteger>(ppu.transfer), ppu.size, ppu.device.capacity});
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
  if (request.control.cancelled()) return false;

  reader_session<program_request> reader(request);
  if (!reader.open()) {
    log_printf(request.log, "reader open error\n");
    return false;
  }
  bool connected = false;
  reader.guarded([&] { connected = connection_test(request.reader, request.log, request.cpu.bus, request.ppu.bus); });
  reader.raise_pending();
  if (!connected) return false;

  const bool tested = run_core_entry(request, flash_bind_test, _SC("testrun"), false);
  reader.raise_pending();
  if (!tested) return false;
  if (!totals_fit(request, request.cpu, "logical error: cpu_programsize is not connected 0x%06x/0x%06x\n") ||
      !totals_fit(request, request.ppu, "logical error: ppu_programsize is not connected 0x%06x/0x%06x\n"))
    return false;

  gauge_prepare(request.cpu);
  gauge_prepare(request.ppu);
  const bool ran = run_core_entry(request, flash_bind_real, _SC("program"), true);
  request.real_vm = nullptr;
  reader.raise_pending();
  reader.close();
  const bool succeeded = ran && !request.verify_failed && !request.control.cancelled();
  request.real_run = succeeded ? run_outcome::succeeded : run_outcome::failed;
  if (succeeded) log_printf(request.log, "%s\n", success_text(request));
  return true;
}
