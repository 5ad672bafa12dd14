#pragma once

#include "script/squirrel_narrow.h"

void workram_bind_test(HSQUIRRELVM vm);
void workram_bind_read(HSQUIRRELVM vm);
void workram_bind_write(HSQUIRRELVM vm);
