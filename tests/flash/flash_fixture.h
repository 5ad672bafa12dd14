// Programs images into virtual flash cartridges through the real job, core
// script, board script and USB driver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flash/flash_records.h"
#include "reader/reader_ops.h"

struct test_image {
  int mapper = 0;
  bool vertical = true;
  std::vector<uint8_t> prg;
  std::vector<uint8_t> chr;
};

// Writes the image as an iNES file.
void test_image_write(const std::string& path, const test_image& image);

struct program_choice {
  std::string board;  // a script in the data folder
  std::string prg_device;
  std::string chr_device;
  transfer_mode prg_mode = transfer_mode::full;
  transfer_mode chr_mode = transfer_mode::full;
  bool compare = false;
  const reader_ops* ops = &reader_usb;
};

struct program_outcome {
  bool job_result = false;
  run_outcome real_run = run_outcome::not_run;
  std::string raised;
  std::string log;
};

// With the USB driver over whatever bus is selected.
program_outcome program_image(const program_choice& choice, const std::string& image_path);
