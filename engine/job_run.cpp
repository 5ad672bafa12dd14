#include "engine/job_run.h"

bool job_script_run(job_context& job, void* record, natives_register natives, script_run run,
                    const job_entry& entry) {
  script_vm vm(&job.log, &job.control);
  natives(vm, run);
  if (!script_load(vm, job.core_script)) {
    if (!job.control.failing()) log_printf(job.log, "%s", entry.core_error);
    return false;
  }
  return script_call(vm, entry.name, record, job.script_path, entry.arguments);
}

bool memory_job_real_run(dump_request& request, natives_register natives, const job_entry& entry) {
  const bool saved = job_script_run(request, natives, script_run::real, entry) && request.output_written;
  region_buffers_free(request);
  return saved;
}

void region_reset(memory_region& region, const char* name) {
  region.name = name;
  region.size = 0;
  region.offset = 0;
  region.data = {};
  region.counted = 0;
}
