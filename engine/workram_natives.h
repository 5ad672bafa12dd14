#pragma once

#include <squirrel.h>

void workram_bind_test(HSQUIRRELVM vm);
void workram_bind_read(HSQUIRRELVM vm);
void workram_bind_write(HSQUIRRELVM vm);
