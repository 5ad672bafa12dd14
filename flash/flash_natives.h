// The natives of the flash programming job: the test run checks and counts
// the script's program requests, the real run erases and programs the chips
// of both buses at the same time, one block per idle chip per poll.
#pragma once

#include "script/squirrel_narrow.h"

#include "script/script_host.h"

void flash_natives_register(HSQUIRRELVM vm, script_run run);
