// How every job runs: the script's test run, the reader opened, initialised
// and tested, the script's real run, the reader closed, and how it ended. The
// flash job makes its test run once the reader is open, and sends no init.
#pragma once

#include "script/squirrel_narrow.h"

#include <vector>

#include "engine/reader_session.h"
#include "engine/records.h"
#include "engine/shared_natives.h"
#include "script/script_host.h"

// Binds a job's natives for one of its runs.
using natives_register = void (*)(HSQUIRRELVM vm, script_run run);

struct job_entry {
  const SQChar* name;               // entry of the core script
  const char* core_error;           // the line printed when the core script cannot be loaded
  std::vector<SQInteger> arguments;
};

// Runs the core script's entry in a fresh VM with the natives of one run,
// handing them record; true when load and call succeeded.
bool job_script_run(job_context& job, void* record, natives_register natives, script_run run,
                    const job_entry& entry);

template <typename Request>
bool job_script_run(Request& request, natives_register natives, script_run run, const job_entry& entry) {
  return job_script_run(request, &request, natives, run, entry);
}

// What one kind of job does at the steps of job_run.
template <typename Request>
struct job_procedure {
  bool (*test_run)(Request& request);  // false ends the job, the reason in the log
  bool (*real_run)(Request& request);  // with the reader open and tested; true when it succeeded
  bool reader_init;                    // the reader's init before the connection test
  bool test_run_reads_cartridge;       // the test run comes after the connection test
};

// True when the real run was made; request.real_run tells whether it
// succeeded. A raised reader error is thrown on as job_error once the VM,
// reader and buffers are released.
template <typename Request>
bool job_run(Request& request, const job_procedure<Request>& procedure) {
  request.real_run = run_outcome::not_run;
  if (!procedure.test_run_reads_cartridge && !procedure.test_run(request)) return false;
  if (request.control.cancelled()) return false;
  reader_session session(request);
  if (!session.open()) {
    log_printf(request.log, "reader open error\n");
    return false;
  }
  bool connected = false;
  session.guarded([&] {
    if (procedure.reader_init) request.ops->init(request.reader);
    connected = connection_test(request.reader, request.log, request.cpu.bus, request.ppu.bus);
  });
  session.raise_pending();
  if (!connected) return false;
  if (procedure.test_run_reads_cartridge) {
    const bool tested = procedure.test_run(request);
    session.raise_pending();
    if (!tested) return false;
  }
  const bool succeeded = procedure.real_run(request);
  session.raise_pending();
  session.close();
  request.real_run = succeeded && !request.control.cancelled() ? run_outcome::succeeded : run_outcome::failed;
  return true;
}

// The real run of a dump or work-RAM job: the script ran and saved what it
// read; both memories released.
bool memory_job_real_run(dump_request& request, natives_register natives, const job_entry& entry);

// Regions reset as a job entry sets them before its test run.
void region_reset(memory_region& region, const char* name);
