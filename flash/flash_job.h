// The flash programming job: the image checked against the chosen devices,
// the reader opened and tested, then "programcore.nut" run twice: a test run
// that counts the script's program requests and the real run that programs.
#pragma once

#include "flash/flash_records.h"

// True once the real run was made; request.real_run tells whether it
// succeeded (every request programmed and, with compare, read back equal).
// A raised reader error is thrown on as job_error once the VM, reader and
// image are released.
bool flash_program_job(program_request& request);
