#include "tests/flash/native_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "flash/flash_natives.h"
#include "script/script_host.h"
#include "fake_reader.h"

native_fixture::native_fixture() {
  fake_reader_reset(0xff);  // erased flash
  job_use_reader(request, &reader_fake);
  request.reader = reader_fake.open(nullptr);
  request.cpu.name = "Program Flash";
  request.ppu.name = "Charcter Flash";
  request.log = log.sink();
}

native_fixture::~native_fixture() { reader_fake.close(request.reader); }

void native_fixture::image(std::vector<uint8_t> program, std::vector<uint8_t> character, bool erase_require) {
  prg = std::move(program);
  chr = std::move(character);
  request.cpu.data = prg.data();
  request.cpu.size = int32_t(prg.size());
  request.ppu.data = chr.data();
  request.ppu.size = int32_t(chr.size());
  request.cpu.device.erase_require = request.ppu.device.erase_require = erase_require;
}

bool native_fixture::run(bool real, const std::string& body) {
  static std::atomic<int> serial{0};
  const std::string path = testing::TempDir() + "flash-natives-" + std::to_string(serial++) + ".nut";
  std::ofstream(path) << "function run(d, script) {\n" << body << "\n}\n";
  script_vm vm(&request.log, &request.control);
  flash_natives_register(vm, real ? script_run::real : script_run::test);
  const bool ran = script_load(vm, path) && script_call(vm, _SC("run"), &request, "", {});
  std::filesystem::remove(path);
  return ran;
}
