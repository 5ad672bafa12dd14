// Host CPU time per MiB dumped through board script, USB driver and virtual
// reader with no added latency, and the requests it takes. The wire carries
// about 67 KB/s at best, so a MiB takes some 15 s: 15 ms of CPU is 0.1%.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/dump_job.h"
#include "reader/reader_ops.h"
#include "sim/mapper_table.h"
#include "sim/sim_transport.h"

namespace {

void quiet_vprint(void*, const char*, va_list) {}
void quiet_print(void*, const char*, ...) {}

double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::vector<uint8_t> rom(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  for (auto& byte : bytes) byte = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  return bytes;
}

}  // namespace

int main() {
  constexpr size_t prg_size = 512 * 1024, chr_size = 256 * 1024;
  constexpr int runs = 8;
  cartridge_config config;
  config.mapper = 4;
  config.prg = rom(prg_size, 1);
  config.chr = rom(chr_size, 2);
  sim_device device;
  device.reader = std::make_shared<virtual_reader>(cartridge_make(std::move(config)));
  auto bus = std::make_shared<sim_transport>();
  const std::shared_ptr<sim_device> reader = bus->add(std::move(device));
  usb_transport_select(bus);

  const std::string out =
      (std::filesystem::temp_directory_path() / ("korvu-usb-bench-" + std::to_string(::getpid()) + ".nes")).string();
  double cpu = 0;
  int requests = 0;
  for (int run = 0; run < runs; ++run) {
    dump_request request;
    request.script_path = KORVU_DATA_DIR "/mmc3.ad";
    request.image_path = out;
    request.core_script = KORVU_DATA_DIR "/dumpcore.nut";
    dump_request_use_reader(request, &reader_usb);
    request.log = {nullptr, quiet_print, quiet_vprint};
    const double start = cpu_seconds();
    const bool made = dump_run(request);
    cpu += cpu_seconds() - start;
    requests += reader->requests;
    if (!made || request.real_run != run_outcome::succeeded) {
      std::fprintf(stderr, "dump failed\n");
      return 1;
    }
  }
  std::filesystem::remove(out);
  const double mib = double(prg_size + chr_size) * runs / (1024 * 1024);
  std::printf("dumped %.2f MiB (MMC3, 512 KiB PRG + 256 KiB CHR, %d runs) in %.3f s of CPU\n", mib, runs, cpu);
  std::printf("requests-per-mib: %.0f\n", requests / mib);
  std::printf("usb-cpu-ms-per-mib: %.2f\n", cpu * 1000 / mib);
  return 0;
}
