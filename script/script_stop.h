// Stops a cancelled job's script even in a loop that calls no native.
#pragma once

#include "script/squirrel_narrow.h"

#include "engine/records.h"

// Must be called before any script is compiled: the hook needs line information.
void script_stop_install(HSQUIRRELVM vm, job_control* control);
