// The thin host around the Squirrel VM: output into a job's log, natives bound
// by name, core scripts loaded and their entries called, argument helpers.
#pragma once

#include "script/squirrel_narrow.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/job_control.h"
#include "base/log_sink.h"

struct value_range {
  int32_t minimum;
  int32_t maximum;
};

HSQUIRRELVM script_open(const log_sink* sink, job_control* control = nullptr);
bool script_load(HSQUIRRELVM vm, const std::string& file_name);
bool script_call(HSQUIRRELVM vm, const SQChar* entry, void* job, const std::string& script_path,
                 const std::vector<SQInteger>& integers);
void script_close(HSQUIRRELVM vm);
void script_banner(const log_sink& sink);

// Owns one VM from open to close.
class script_vm {
 public:
  explicit script_vm(const log_sink* sink, job_control* control = nullptr) : vm_(script_open(sink, control)) {}
  ~script_vm() { script_close(vm_); }
  script_vm(const script_vm&) = delete;
  script_vm& operator=(const script_vm&) = delete;
  operator HSQUIRRELVM() const { return vm_; }

 private:
  HSQUIRRELVM vm_;
};

// True for a VM that a script made with newthread.
bool script_is_thread(HSQUIRRELVM vm);

// The job's control record of the VM (or of the VM a script thread belongs to); may be null.
job_control* script_control(HSQUIRRELVM vm);

// Argument helpers: position 1 is `this`, 2 the job record, 3 onward the script's arguments.
SQRESULT script_job_arg(HSQUIRRELVM vm, void** destination);
// One integer per destination from position 3 on; the count is the native's row's to check.
SQRESULT script_int_args(HSQUIRRELVM vm, std::initializer_list<SQInteger*> destinations);
bool script_int_at(HSQUIRRELVM vm, SQInteger position, SQInteger* destination);
// The script's arguments after the job record.
SQInteger script_argument_count(HSQUIRRELVM vm);
SQRESULT script_range_check(HSQUIRRELVM vm, const SQChar* name, SQInteger value, value_range range);
void script_vm_print(HSQUIRRELVM vm, const SQChar* format, ...);

// Which of a job's two script runs a VM makes: the test run checks what the
// script asks for, the real run does it.
enum class script_run { test, real };

// How many arguments a native takes after the job record.
struct argument_count {
  SQInteger least;
  SQInteger most;
};
constexpr argument_count exactly(SQInteger count) { return {count, count}; }

// One native of a job: its name, its arguments, and what it does in each run.
template <typename Job>
struct job_native {
  const SQChar* name;
  argument_count arguments;
  SQInteger (*test)(HSQUIRRELVM vm, Job& job);
  SQInteger (*real)(HSQUIRRELVM vm, Job& job);
};

// What every native call does first: the row and the run taken from the
// closure, the job's failure or cancel raised, the job record checked. SQ_OK
// with row, run and job set, else the raise. The row's argument count next.
SQRESULT script_native_open(HSQUIRRELVM vm, const void** row, script_run* run, void** job);
SQRESULT script_argument_check(HSQUIRRELVM vm, argument_count arguments);
void script_register_native(HSQUIRRELVM vm, const SQChar* name, SQFUNCTION call, const void* row, script_run run);

// Keeps C++ exceptions out of the VM. A reader error is kept as the job's
// pending error; from then on, and after a cancel, every native raises at
// once so that no script can swallow the failure.
SQRESULT script_native_failure(HSQUIRRELVM vm, const job_error& error);
SQRESULT script_native_refusal(HSQUIRRELVM vm);

template <typename Job>
SQInteger script_native_call(HSQUIRRELVM vm) {
  const void* untyped_row = nullptr;
  script_run run = script_run::test;
  void* job = nullptr;
  if (SQ_FAILED(script_native_open(vm, &untyped_row, &run, &job))) return SQ_ERROR;
  const job_native<Job>& row = *static_cast<const job_native<Job>*>(untyped_row);
  if (SQ_FAILED(script_argument_check(vm, row.arguments))) return SQ_ERROR;
  try {
    return (run == script_run::test ? row.test : row.real)(vm, *static_cast<Job*>(job));
  } catch (const job_error& error) {
    return script_native_failure(vm, error);
  } catch (const std::exception& e) {
    return sq_throwerror(vm, e.what());
  }
}

// Binds every native of a job's table for one of its runs.
template <typename Job, size_t N>
void script_register_natives(HSQUIRRELVM vm, const job_native<Job> (&table)[N], script_run run) {
  for (const job_native<Job>& row : table) script_register_native(vm, row.name, script_native_call<Job>, &row, run);
}
