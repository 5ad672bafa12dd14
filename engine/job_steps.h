// Steps that the dump and work-RAM jobs share around their two script runs.
#pragma once

#include "script/squirrel_narrow.h"

#include <string>
#include <vector>

#include "engine/records.h"
#include "script/script_host.h"

// Binds the natives of one run into a VM.
using native_binder = void (*)(HSQUIRRELVM vm);

struct job_entry {
  const SQChar* name;               // entry of the core script
  const char* core_error;           // the line printed when the core script cannot be loaded
  std::vector<SQInteger> arguments;
};

// Runs the core script's entry in a fresh VM; true when load and call succeeded.
bool job_script_run(dump_request& request, native_binder bind, const job_entry& entry);

// Test run done: opens the reader, initialises it and tests the connection,
// runs the real run and closes the reader. The common tail of dump and work-RAM jobs.
bool job_real_run(dump_request& request, native_binder bind, const job_entry& entry);

// Regions reset as a job entry sets them before its test run.
void region_reset(memory_region& region, const char* name);
