// The dump job: a test run that checks the script's transfers, the reader
// opened and tested, then the real run that saves the iNES image.
#pragma once

#include "engine/records.h"

// True when the real run was made; request.real_run tells whether it succeeded.
// A raised reader error is thrown on as job_error once the VM, reader and
// buffers are released.
bool dump_run(dump_request& request);
