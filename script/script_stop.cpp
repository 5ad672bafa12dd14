#include "script/script_stop.h"

#include "script/script_host.h"

namespace {

// Asked by the VM at every backward jump and call; a stop unwinds the whole
// script past its own try/catch.
const SQChar* stop_reason(HSQUIRRELVM vm) {
  const job_control* control = script_control(vm);
  if (!control || !control->failing()) return nullptr;
  return control->failing_text();
}

}  // namespace

void script_stop_install(HSQUIRRELVM vm) { sq_setstopcheck(vm, stop_reason); }
