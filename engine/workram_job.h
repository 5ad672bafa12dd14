// The work-RAM jobs: read a cartridge's battery RAM into a raw RAM image
// or write one back with a read-back check.
#pragma once

#include "engine/records.h"

// As dump_run: true when the real run was made, request.real_run tells how it
// ended, and a raised reader error is thrown on after cleanup.
bool workram_run(dump_request& request);
// The steps of workram_run before the reader opens: the test run and, for
// a write, the RAM image's checks. False with the reason in the log.
bool workram_check(dump_request& request);
