// The natives of the dump job's two runs.
#pragma once

#include "script/squirrel_narrow.h"

#include "engine/records.h"
#include "script/script_host.h"

void dump_natives_register(HSQUIRRELVM vm, script_run run);

// Shared with the work-RAM job's memory_new.
SQInteger memory_new_test(HSQUIRRELVM vm, dump_request& request);
SQInteger memory_new_real(HSQUIRRELVM vm, dump_request& request);
