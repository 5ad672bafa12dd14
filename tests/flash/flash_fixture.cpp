#include "tests/flash/flash_fixture.h"

#include <gtest/gtest.h>

#include "capture_log.h"
#include "flash/flash_job.h"
#include "image/file_io.h"
#include "reader/reader_ops.h"
#include "tests/support/step_check.h"

void test_image_write(const std::string& path, const test_image& image) {
  std::vector<uint8_t> file = {'N',
                               'E',
                               'S',
                               0x1a,
                               uint8_t(image.prg.size() / 0x4000),
                               uint8_t(image.chr.size() / 0x2000),
                               uint8_t((image.mapper & 0x0f) << 4 | (image.vertical ? 1 : 0)),
                               uint8_t(image.mapper & 0xf0)};
  file.resize(16, 0);
  file.insert(file.end(), image.prg.begin(), image.prg.end());
  file.insert(file.end(), image.chr.begin(), image.chr.end());
  ASSERT_TRUE(succeeded(file_save(file.data(), path, int64_t(file.size()))));
}

program_outcome program_image(const program_choice& choice, const std::string& image_path) {
  capture_log log;
  program_request request;
  const std::string data = KORVU_DATA_DIR;
  request.script_path = data + "/" + choice.board;
  request.image_path = image_path;
  job_use_reader(request, choice.ops);
  request.cpu.transfer = choice.prg_mode;
  request.ppu.transfer = choice.chr_mode;
  request.compare = choice.compare;
  request.log = log.sink();
  request.core_script = data + "/programcore.nut";
  const std::string devices = data + "/flashdevice.nut";
  request.device_table = devices;
  EXPECT_TRUE(flash_device_load(choice.prg_device.c_str(), request.cpu.device, devices)) << choice.prg_device;
  EXPECT_TRUE(flash_device_load(choice.chr_device.c_str(), request.ppu.device, devices)) << choice.chr_device;

  program_outcome outcome;
  try {
    outcome.job_result = flash_program_job(request);
  } catch (const job_error& error) {
    outcome.raised = error.what();
  }
  outcome.real_run = request.real_run;
  outcome.log = log.text;
  return outcome;
}
