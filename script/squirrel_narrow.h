// The Squirrel API as korvu's library is built: narrow text. squirrel.h turns
// wide when _UNICODE is defined, which wxWidgets does for its own headers.
#pragma once

#pragma push_macro("_UNICODE")
#undef _UNICODE
#include <squirrel.h>
#pragma pop_macro("_UNICODE")

static_assert(sizeof(SQChar) == 1, "korvu's script text is UTF-8 char text");
