#include "engine/dump_job.h"

#include "engine/dump_natives.h"
#include "engine/job_run.h"
#include "image/ines.h"

namespace {

job_entry dump_entry(const dump_request& request) {
  return {_SC("dump"), "dump core script error\n", {request.mapper, request.cpu.increase, request.ppu.increase}};
}

bool dump_test_run(dump_request& request) {
  return job_script_run(request, dump_natives_register, script_run::test, dump_entry(request));
}

bool dump_real_run(dump_request& request) {
  return memory_job_real_run(request, dump_natives_register, dump_entry(request));
}

constexpr job_procedure<dump_request> dump_procedure = {dump_test_run, dump_real_run, true, false};

}  // namespace

bool dump_run(dump_request& request) {
  region_reset(request.cpu, "Program");
  region_reset(request.ppu, "Charcter");
  request.crc = 0;
  request.real_run = run_outcome::not_run;
  request.output_written = false;
  // Refused before the reader opens: the header would keep only some of its bits.
  const header_format header = request.nes2_header ? header_format::nes2 : header_format::ines;
  if (request.mapper >= 0 && !header_mapper_check(request.log, header, request.mapper)) return false;
  return job_run(request, dump_procedure);
}
