// The natives of the dump job's two runs.
#pragma once

#include "script/squirrel_narrow.h"

void dump_bind_test(HSQUIRRELVM vm);
void dump_bind_real(HSQUIRRELVM vm);

// Shared with the work-RAM job's memory_new.
SQInteger memory_new_test(HSQUIRRELVM vm);
SQInteger memory_new_real(HSQUIRRELVM vm);
