// Host CPU time per MiB dumped through board script, USB driver and virtual
// reader with no added latency, and the requests it takes. The wire carries
// about 67 KB/s at best, so a MiB takes some 15 s: 15 ms of CPU is 0.1%.
// Then the requests per MiB of the other boards' scripts, each as a ratio to
// MMC3's: one bank switch per bank read and no re-reads keep them within 10%.
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "bench/bench_support.h"
#include "engine/dump_job.h"
#include "reader/reader_ops.h"
#include "sim/mapper_table.h"
#include "sim/sim_transport.h"

namespace {

constexpr size_t KiB = 1024;

// Each board's ROMs have the sizes its script reads, so that nothing repeats.
struct board {
  const char* script;
  int mapper, submapper;
  size_t prg_size, chr_size;
};

constexpr board mmc3 = {"mmc3.ad", 4, 0, 512 * KiB, 256 * KiB};
const board boards[] = {
    {"vrc1.ad", 75, 0, 128 * KiB, 128 * KiB},
    {"vrc4a_vrc4c.ad", 21, 2, 256 * KiB, 512 * KiB},
    {"vrc2a.ad", 22, 0, 256 * KiB, 128 * KiB},
    {"vrc2b_vrc4ef.ad", 23, 2, 256 * KiB, 512 * KiB},
    {"vrc2c_vrc4bd.ad", 25, 2, 256 * KiB, 512 * KiB},
    {"vrc3.ad", 73, 0, 128 * KiB, 0},
    {"vrc6.ad", 24, 0, 256 * KiB, 256 * KiB},
    {"vrc6b.ad", 26, 0, 256 * KiB, 256 * KiB},
    {"vrc7.ad", 85, 1, 512 * KiB, 256 * KiB},
    {"namco163.ad", 19, 0, 512 * KiB, 256 * KiB},
    {"namco175_340.ad", 210, 1, 512 * KiB, 256 * KiB},
    {"mmc3.ad", 4, 1, 512 * KiB, 256 * KiB},  // MMC6
    {"mmc5.ad", 5, 0, 512 * KiB, 512 * KiB},
    {"bandai.ad", 16, 0, 256 * KiB, 256 * KiB},
    {"bandai153.ad", 153, 0, 512 * KiB, 0},
    {"bandai.ad", 159, 0, 256 * KiB, 256 * KiB},
    {"sunsoft1.ad", 184, 0, 32 * KiB, 32 * KiB},
    {"sunsoft2.ad", 89, 0, 128 * KiB, 128 * KiB},
    {"sunsoft2_3r.ad", 93, 0, 128 * KiB, 0},
    {"sunsoft3.ad", 67, 0, 256 * KiB, 128 * KiB},
    {"sunsoft4.ad", 68, 0, 256 * KiB, 256 * KiB},
    {"fme7.ad", 69, 0, 512 * KiB, 256 * KiB},
};

double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double mib_of(const board& entry) { return double(entry.prg_size + entry.chr_size) / (1024 * 1024); }

// One dump of the board into `out`: its requests, and the CPU time it took;
// false when the dump failed.
bool dump_once(const board& entry, const std::string& out, int& requests, double& cpu) {
  cartridge_config config;
  config.mapper = entry.mapper;
  config.submapper = entry.submapper;
  config.prg = bench_rom(entry.prg_size, 1);
  config.chr = bench_rom(entry.chr_size, 2);
  const std::shared_ptr<sim_device> reader = bench_cartridge_install(std::move(config));
  dump_request request = bench_dump_request(entry.script, out);
  request.mapper = entry.mapper;
  const double start = cpu_seconds();
  const bool made = dump_run(request) && request.real_run == run_outcome::succeeded;
  cpu = cpu_seconds() - start;
  requests = reader->requests;
  usb_transport_select(nullptr);
  if (!made) std::fprintf(stderr, "%s: dump failed\n", entry.script);
  return made;
}

}  // namespace

int main() {
  constexpr int runs = 8;
  const std::string out = bench_temp_path("usb-cpu.nes").string();
  double cpu = 0;
  int requests = 0;
  for (int run = 0; run < runs; ++run) {
    int run_requests = 0;
    double run_cpu = 0;
    if (!dump_once(mmc3, out, run_requests, run_cpu)) return 1;
    requests += run_requests;
    cpu += run_cpu;
  }
  const double mib = mib_of(mmc3) * runs;
  const double mmc3_figure = requests / mib;
  std::printf("dumped %.2f MiB (MMC3, 512 KiB PRG + 256 KiB CHR, %d runs) in %.3f s of CPU\n", mib, runs, cpu);
  std::printf("requests-per-mib: %.0f\n", mmc3_figure);
  std::printf("usb-cpu-ms-per-mib: %.2f\n", cpu * 1000 / mib);
  for (const board& entry : boards) {
    int board_requests = 0;
    double board_cpu = 0;
    if (!dump_once(entry, out, board_requests, board_cpu)) return 1;
    const double figure = board_requests / mib_of(entry);
    std::printf("requests-per-mib %s (mapper %d): %.0f, %.3f of MMC3's\n", entry.script, entry.mapper, figure,
                figure / mmc3_figure);
  }
  std::filesystem::remove(out);
  return 0;
}
