// The natives of the work-RAM jobs' two runs, for a read and a write alike.
#pragma once

#include "script/squirrel_narrow.h"

#include "script/script_host.h"

void workram_natives_register(HSQUIRRELVM vm, script_run run);
