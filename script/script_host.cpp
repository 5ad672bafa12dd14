#include "script/script_host.h"

#include <sqstdio.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "script/script_stop.h"

namespace {

// What every VM of a job shares, script threads included.
struct vm_binding {
  HSQUIRRELVM main;  // the VM the job opened; the others are its script threads
  const log_sink* log;
  job_control* control;
  bool reported = false;       // the last failure's message was printed
  std::string compile_error;  // printed with its place; dofile raises it again
};

vm_binding* binding(HSQUIRRELVM vm) { return static_cast<vm_binding*>(sq_getsharedforeignptr(vm)); }

void vm_vprint(HSQUIRRELVM vm, const SQChar* format, va_list args) {
  const vm_binding* b = binding(vm);
  if (b && b->log)
    b->log->vprint(b->log->user_data, format, args);
  else
    std::vprintf(format, args);
}

void vm_print(HSQUIRRELVM vm, const SQChar* format, ...) {
  va_list args;
  va_start(args, format);
  vm_vprint(vm, format, args);
  va_end(args);
}

// A raised reader error or a cancel is reported by the job itself, not as a script error.
bool vm_reports(HSQUIRRELVM vm) {
  const vm_binding* b = binding(vm);
  return !(b && b->control && b->control->failing());
}

void vm_error(HSQUIRRELVM vm, const SQChar* format, ...) {
  if (!vm_reports(vm)) return;
  va_list args;
  va_start(args, format);
  vm_vprint(vm, format, args);
  va_end(args);
}

// The error's own words, whatever the script threw.
std::string error_text(HSQUIRRELVM vm, SQInteger position) {
  if (sq_gettype(vm, position) == OT_NULL) return "the script threw null, an error without a message";
  const SQChar* text = nullptr;
  std::string result = "an error that is not a text";
  if (SQ_SUCCEEDED(sq_tostring(vm, position))) {
    if (SQ_SUCCEEDED(sq_getstring(vm, -1, &text))) result = text;
    sq_pop(vm, 1);
  }
  return result;
}

// The message first, then where: the innermost script line, and the calls
// that led there when there are any.
SQInteger vm_error_handler(HSQUIRRELVM vm) {
  if (!vm_reports(vm)) return 0;
  vm_binding* b = binding(vm);
  const std::string text = error_text(vm, 2);
  if (b) {
    b->reported = true;
    if (text == b->compile_error) return 0;
  }
  vm_print(vm, "script error: %s\n", text.c_str());
  bool first = true;
  SQStackInfos info;
  for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(vm, level, &info)); level++) {
    if (info.line < 0 || !info.source) continue;  // a native
    vm_print(vm, "  %s %s line %d (%s)\n", first ? "in" : "called from", info.source, static_cast<int>(info.line),
             info.funcname ? info.funcname : "unknown");
    first = false;
  }
  return 0;
}

void vm_compile_error(HSQUIRRELVM vm, const SQChar* description, const SQChar* source, SQInteger line,
                      SQInteger column) {
  if (vm_binding* b = binding(vm)) {
    b->reported = true;
    b->compile_error = description;
  }
  vm_error(vm, "syntax error: %s\n  in %s line %d column %d\n", description, source, static_cast<int>(line),
           static_cast<int>(column));
}

// What a script's own error handler, or one that ran past its limits, left unsaid.
void report_unreported(HSQUIRRELVM vm) {
  vm_binding* b = binding(vm);
  if (!b || b->reported || !vm_reports(vm)) return;
  sq_getlasterror(vm);
  vm_print(vm, "script error: %s\n", error_text(vm, -1).c_str());
  sq_pop(vm, 1);
}

// Far more than a board script needs; a runaway script ends with "out of memory".
constexpr SQUnsignedInteger script_memory_limit = 256u << 20;

}  // namespace

HSQUIRRELVM script_open(const log_sink* sink, job_control* control) {
  HSQUIRRELVM vm = sq_open(1024);
  sq_setforeignptr(vm, const_cast<log_sink*>(sink));
  sq_setsharedforeignptr(vm, new vm_binding{vm, sink, control, false, {}});
  sq_setprintfunc(vm, vm_print, vm_error);
  sq_setmemorylimit(script_memory_limit);
  script_stop_install(vm);
  sq_newclosure(vm, vm_error_handler, 0);
  sq_seterrorhandler(vm);
  sq_setcompilererrorhandler(vm, vm_compile_error);
  sq_pushroottable(vm);
  // A script has no use for the collector, whose marking recurses once per
  // level of nesting: an array of arrays a million deep overflowed the stack.
  for (const SQChar* name : {_SC("collectgarbage"), _SC("resurrectunreachable")}) {
    sq_pushstring(vm, name, -1);
    sq_deleteslot(vm, -2, SQFalse);
  }
  sqstd_register_iolib(vm);
  return vm;
}

void script_register_native(HSQUIRRELVM vm, const SQChar* name, SQFUNCTION call, const void* row, script_run run) {
  sq_pushroottable(vm);
  sq_pushstring(vm, name, -1);
  // A closure's free variables are stored in the reverse order of their pushing.
  sq_pushinteger(vm, static_cast<SQInteger>(run));
  sq_pushuserpointer(vm, const_cast<void*>(row));
  sq_newclosure(vm, call, 2);
  sq_newslot(vm, -3, SQFalse);
  sq_pop(vm, 1);
}

bool script_load(HSQUIRRELVM vm, const std::string& file_name) {
  const SQInteger top = sq_gettop(vm);
  sq_pushroottable(vm);
  const bool loaded = SQ_SUCCEEDED(sqstd_dofile(vm, file_name.c_str(), SQFalse, SQTrue));
  sq_settop(vm, top);
  return loaded;
}

bool script_call(HSQUIRRELVM vm, const SQChar* entry, void* job, const std::string& script_path,
                 const std::vector<SQInteger>& integers) {
  const SQInteger top = sq_gettop(vm);
  sq_pushroottable(vm);
  sq_pushstring(vm, entry, -1);
  bool called = false;
  if (SQ_SUCCEEDED(sq_get(vm, -2))) {
    sq_pushroottable(vm);
    sq_pushuserpointer(vm, job);
    sq_pushstring(vm, script_path.c_str(), -1);
    for (SQInteger value : integers) sq_pushinteger(vm, value);
    binding(vm)->reported = false;
    called = SQ_SUCCEEDED(sq_call(vm, static_cast<SQInteger>(integers.size()) + 3, SQFalse, SQTrue));
    if (!called) report_unreported(vm);
  }
  sq_settop(vm, top);
  return called;
}

void script_close(HSQUIRRELVM vm) {
  sq_pop(vm, 1);
  delete binding(vm);
  sq_close(vm);
}

void script_banner(const log_sink& sink) {
  sink.print(sink.user_data, "%s ", SQUIRREL_VERSION);
  sink.print(sink.user_data, "%s\n", SQUIRREL_COPYRIGHT);
}

bool script_is_thread(HSQUIRRELVM vm) {
  const vm_binding* b = binding(vm);
  return b && vm != b->main;
}

job_control* script_control(HSQUIRRELVM vm) {
  const vm_binding* b = binding(vm);
  return b ? b->control : nullptr;
}

SQRESULT script_native_refusal(HSQUIRRELVM vm) {
  const job_control* control = script_control(vm);
  if (!control || !control->failing()) return SQ_OK;
  return sq_throwerror(vm, control->failing_text());
}

SQRESULT script_native_failure(HSQUIRRELVM vm, const job_error& error) {
  if (job_control* control = script_control(vm)) control->pending_error = error;
  return sq_throwerror(vm, error.what());
}

void script_vm_print(HSQUIRRELVM vm, const SQChar* format, ...) {
  va_list args;
  va_start(args, format);
  vm_vprint(vm, format, args);
  va_end(args);
}

SQRESULT script_job_arg(HSQUIRRELVM vm, void** destination) {
  if (sq_gettype(vm, 2) != OT_USERPOINTER) return sq_throwerror(vm, _SC("1st argument must be d (userpointer)"));
  sq_getuserpointer(vm, 2, destination);
  return SQ_OK;
}

SQRESULT script_native_open(HSQUIRRELVM vm, const void** row, script_run* run, void** job) {
  // The closure's free variables follow the script's arguments: the row, then the run.
  const SQInteger top = sq_gettop(vm);
  SQUserPointer row_pointer = nullptr;
  SQInteger run_number = 0;
  sq_getuserpointer(vm, top - 1, &row_pointer);
  sq_getinteger(vm, top, &run_number);
  sq_pop(vm, 2);
  *row = row_pointer;
  *run = static_cast<script_run>(run_number);
  if (const SQRESULT refused = script_native_refusal(vm); SQ_FAILED(refused)) return refused;
  return script_job_arg(vm, job);
}

SQInteger script_argument_count(HSQUIRRELVM vm) { return sq_gettop(vm) - 2; }

SQRESULT script_argument_check(HSQUIRRELVM vm, argument_count arguments) {
  const SQInteger count = script_argument_count(vm);
  if (count < arguments.least || count > arguments.most) return sq_throwerror(vm, _SC("argument number error"));
  return SQ_OK;
}

SQRESULT script_int_args(HSQUIRRELVM vm, std::initializer_list<SQInteger*> destinations) {
  if (script_argument_count(vm) < static_cast<SQInteger>(destinations.size()))
    return sq_throwerror(vm, _SC("argument number error"));
  SQInteger position = 3;
  for (SQInteger* destination : destinations) {
    if (sq_gettype(vm, position) != OT_INTEGER) return sq_throwerror(vm, _SC("argument type error"));
    sq_getinteger(vm, position++, destination);
  }
  return SQ_OK;
}

bool script_int_at(HSQUIRRELVM vm, SQInteger position, SQInteger* destination) {
  if (sq_gettype(vm, position) != OT_INTEGER) return false;
  sq_getinteger(vm, position, destination);
  return true;
}

SQRESULT script_range_check(HSQUIRRELVM vm, const SQChar* name, SQInteger value, value_range range) {
  if (value >= range.minimum && value <= range.maximum) return SQ_OK;
  script_vm_print(vm, "%s range must be 0x%06x to 0x%06x", name, range.minimum, range.maximum);
  return sq_throwerror(vm, _SC("script logical error"));
}
