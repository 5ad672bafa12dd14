// A dump request as a page would build it, against a chosen reader and board script.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "capture_log.h"
#include "engine/dump_job.h"
#include "fake_reader.h"
#include "image/file_io.h"
#include "reader/reader_ops.h"

struct dump_fixture : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("korvu-dump-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  capture_log log;
  dump_request request;

  void SetUp() override {
    std::filesystem::create_directories(dir);
    fake_reader_reset();
    use_reader(reader_fake);
    request.log = log.sink();
    request.image_path = (dir / "out.nes").string();
    request.core_script = KORVU_DATA_DIR "/dumpcore.nut";
    request.cpu.increase = increase_auto;
    request.ppu.increase = 1;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void use_reader(const reader_ops& ops) {
    job_use_reader(request, &ops);
  }
  void board(const std::string& name) { request.script_path = KORVU_TEST_DIR "/engine/fixtures/" + name; }
  void shipped_board(const std::string& name) { request.script_path = KORVU_DATA_DIR "/" + name; }
  std::vector<uint8_t> image() const { return file_load(request.image_path); }
};
