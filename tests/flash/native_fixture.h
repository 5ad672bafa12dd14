// Runs a few lines of script against the flash natives of one run, with a
// program request on the fake flash reader.
#pragma once

#include <string>
#include <vector>

#include "capture_log.h"
#include "flash/flash_records.h"

struct native_fixture {
  program_request request;
  capture_log log;
  std::vector<uint8_t> prg;
  std::vector<uint8_t> chr;

  native_fixture();
  ~native_fixture();
  native_fixture(const native_fixture&) = delete;
  native_fixture& operator=(const native_fixture&) = delete;
  // Image memories for both regions; `erase_require` of both devices.
  void image(std::vector<uint8_t> program, std::vector<uint8_t> character, bool erase_require);
  // `body` is the body of function run(d); true when it ran without raising.
  bool run(bool real, const std::string& body);
};
