// The records through which the program page hands a flash job to the engine,
// and on which the job and its natives work.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/records.h"
#include "flash/flash_device.h"

// Transfer modes of a chip, as the core script sees them; the script decides what each programs.
enum class transfer_mode : int32_t { empty = 0, top = 1, bottom = 2, full = 3 };

// One flash chip and the image memory destined for it.
struct flash_region {
  const bus_ops* bus = nullptr;
  flash_device device;
  const char* name = "";
  int32_t size = 0;    // bytes of the image memory; 0 when the image has none
  int32_t offset = 0;  // index in data of the next byte to program; wraps at size
  transfer_mode transfer = transfer_mode::full;
  const uint8_t* data = nullptr;  // owned by the job's image
  int32_t address = 0;            // next block of the current program request
  int32_t length = 0;             // bytes of the current request not yet sent
  int32_t counted = 0;            // test run: bytes requested; real run: the gauge's total
  int32_t programmed = 0;
  int32_t compare_offset = 0;  // image offset of the current program request
  bool config_pending = true;
  int32_t command_0000 = 0;
  int32_t command_2aaa = 0;
  int32_t command_5555 = 0;
  progress_sink progress = progress_none;
  bool erase_check = false;                            // erased: the chip's address 0 must read erased once it is idle
  int32_t checked = 0;                                 // read-back pass: image bytes of the requests checked so far
  std::chrono::steady_clock::time_point busy_since{};  // when the chip was last given work
};

struct program_request : job_context {
  program_request() : job_context("programcore.nut") {}
  flash_region cpu;
  flash_region ppu;
  int32_t mapper = 0;
  int32_t mirroring = 0;    // 1 vertical
  bool compare = false;     // every programmed byte read back, not a page of every bank
  bool any_mapper = false;  // program an image whose mapper the board script does not name
  std::string device_table = flash_device_file;  // names the chip that answered an identity check
  bool verify_failed = false;  // a check failed, or a script thread raised
  bool reading_back = false;   // the script's requests now read the chips back instead of programming
};
