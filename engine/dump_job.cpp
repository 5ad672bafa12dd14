#include "engine/dump_job.h"

#include "engine/dump_natives.h"
#include "engine/job_steps.h"
#include "image/ines.h"

bool dump_run(dump_request& request) {
  region_reset(request.cpu, "Program");
  region_reset(request.ppu, "Charcter");
  request.crc = 0;
  request.real_run = run_outcome::not_run;
  request.output_written = false;
  // Refused before the reader opens: the header would keep only some of its bits.
  const header_format header = request.nes2_header ? header_format::nes2 : header_format::ines;
  if (request.mapper >= 0 && !header_mapper_check(request.log, header, request.mapper)) return false;

  const job_entry entry = {_SC("dump"), "dump core script error\n",
                           {request.mapper, request.cpu.increase, request.ppu.increase}};
  if (!job_script_run(request, dump_bind_test, entry)) return false;
  return job_real_run(request, dump_bind_real, entry);
}
