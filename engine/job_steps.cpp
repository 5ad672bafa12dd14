#include "engine/job_steps.h"

#include "engine/reader_session.h"
#include "engine/shared_natives.h"
#include "reader/reader_ops.h"

bool job_script_run(dump_request& request, native_binder bind, const job_entry& entry) {
  script_vm vm(&request.log, &request.control);
  bind(vm);
  if (!script_load(vm, request.core_script)) {
    if (!request.control.failing()) log_printf(request.log, "%s", entry.core_error);
    return false;
  }
  return script_call(vm, entry.name, &request, request.script_path, entry.arguments);
}

bool job_real_run(dump_request& request, native_binder bind, const job_entry& entry) {
  if (request.control.cancelled()) return false;
  reader_session session(request);
  if (!session.open()) {
    log_printf(request.log, "reader open error\n");
    return false;
  }
  bool connected = false;
  session.guarded([&] {
    request.ops->init(request.reader);
    connected = connection_test(request.reader, request.log, request.cpu.bus, request.ppu.bus);
  });
  session.raise_pending();
  if (!connected) return false;

  const bool succeeded = job_script_run(request, bind, entry) && request.output_written;
  region_buffers_free(request);
  session.raise_pending();
  session.close();
  request.real_run = succeeded && !request.control.cancelled() ? run_outcome::succeeded : run_outcome::failed;
  return true;
}

void region_reset(memory_region& region, const char* name) {
  region.name = name;
  region.size = 0;
  region.offset = 0;
  region.data = {};
  region.counted = 0;
}
