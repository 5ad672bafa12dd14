#include "base/job_error.h"

void throw_text(const char* message) { throw message; }
