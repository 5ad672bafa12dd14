#include "script/script_stop.h"

#include "script/script_host.h"

#ifdef KORVU_SQUIRREL_INTERNALS
// The VM offers no way for a debug hook to raise, so a cancelled run is sent
// to a throw instruction: the script unwinds as from any other error and the
// VM stays sound. Needs the library's own headers (the local build has them).
#include <sqpcheader.h>
#include <sqvm.h>
#include <sqopcodes.h>

namespace {

SQInstruction stop_instruction(_OP_THROW, 0);

void stop_hook(HSQUIRRELVM vm, SQInteger type, const SQChar*, SQInteger, const SQChar*) {
  if (type == 'r') return;  // the returning frame is left anyway
  const job_control* control = script_control(vm);
  if (control && control->cancelled() && vm->ci) vm->ci->_ip = &stop_instruction;
}

}  // namespace

void script_stop_install(HSQUIRRELVM vm, job_control*) {
  sq_enabledebuginfo(vm, SQTrue);
  sq_setnativedebughook(vm, stop_hook);
}

#else
// Without the library's headers a cancelled script stops at its next native call.
void script_stop_install(HSQUIRRELVM, job_control*) {}
#endif
