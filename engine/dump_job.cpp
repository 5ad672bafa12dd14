#include "engine/dump_job.h"

#include "engine/dump_natives.h"
#include "engine/job_run.h"
#include "image/ines.h"

namespace {

job_entry dump_entry(const dump_request& request) {
  return {_SC("dump"), "dump core script error\n", {request.mapper, request.cpu.increase, request.ppu.increase}};
}

constexpr job_procedure<dump_request> dump_procedure = {
    memory_job_test_run<dump_natives_register, dump_entry>, memory_job_real_run<dump_natives_register, dump_entry>,
    true, false};

}  // namespace

bool dump_run(dump_request& request) {
  memory_job_begin(request, "Program", "Charcter");
  // Refused before the reader opens: the header would keep only some of its bits.
  const header_format header = request.nes2_header ? header_format::nes2 : header_format::ines;
  if (request.mapper >= 0 && !header_mapper_check(request.log, header, request.mapper)) return false;
  return job_run(request, dump_procedure);
}
