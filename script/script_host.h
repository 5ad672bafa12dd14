// The thin host around the Squirrel VM: output into a job's log, natives bound
// by name, core scripts loaded and their entries called, argument helpers.
#pragma once

#include "script/squirrel_narrow.h"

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
void script_register(HSQUIRRELVM vm, const SQChar* name, SQFUNCTION function);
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

// The job's control record of the VM (or of the VM a script thread belongs to); may be null.
job_control* script_control(HSQUIRRELVM vm);

// Argument helpers: position 1 is `this`, 2 the job record, 3 onward the script's arguments.
SQRESULT script_job_arg(HSQUIRRELVM vm, void** destination);
SQRESULT script_int_args(HSQUIRRELVM vm, std::initializer_list<SQInteger*> destinations);
bool script_int_at(HSQUIRRELVM vm, SQInteger position, SQInteger* destination);
SQRESULT script_range_check(HSQUIRRELVM vm, const SQChar* name, SQInteger value, value_range range);
void script_vm_print(HSQUIRRELVM vm, const SQChar* format, ...);

template <typename T>
SQRESULT script_job_arg(HSQUIRRELVM vm, T** destination) {
  void* job = nullptr;
  const SQRESULT result = script_job_arg(vm, &job);
  *destination = static_cast<T*>(job);
  return result;
}

// Keeps C++ exceptions out of the VM. A reader error is kept as the job's
// pending error; from then on, and after a cancel, every native raises at
// once so that no script can swallow the failure.
SQRESULT script_native_failure(HSQUIRRELVM vm, const job_error& error);
SQRESULT script_native_refusal(HSQUIRRELVM vm);

template <SQInteger (*native)(HSQUIRRELVM)>
SQInteger script_guarded(HSQUIRRELVM vm) {
  if (const SQRESULT refused = script_native_refusal(vm); refused < 0) return refused;
  try {
    return native(vm);
  } catch (const job_error& error) {
    return script_native_failure(vm, error);
  } catch (const std::exception& e) {
    return sq_throwerror(vm, e.what());
  }
}

#define KORVU_NATIVE(name, function) \
  { _SC(name), script_guarded<function> }

struct native_binding {
  const SQChar* name;
  SQFUNCTION function;
};

template <size_t N>
void script_register_all(HSQUIRRELVM vm, const native_binding (&table)[N]) {
  for (const native_binding& b : table) script_register(vm, b.name, b.function);
}
