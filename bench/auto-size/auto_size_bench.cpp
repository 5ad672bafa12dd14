// Wall time of an "Auto" dump at a fixed request latency of the virtual
// reader, as a ratio to reading the true sizes once: one request per 256
// bytes plus one bank switch per bank, each costing the latency. Finding the
// size must cost next to nothing: the target is 1.05 for every cartridge.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/bench_support.h"
#include "engine/dump_job.h"
#include "reader/reader_ops.h"
#include "sim/mapper_table.h"
#include "sim/sim_transport.h"

namespace {

constexpr size_t KiB = 1024;
// Long enough that the sleep's own overshoot stays small beside it.
constexpr int latency_ms = 4;
constexpr double target = 1.05;

struct cartridge_row {
  const char* name;
  const char* script;
  int mapper, submapper;
  size_t prg_size, chr_size;
  size_t prg_bank, chr_bank;  // the board script's banksize
};

const cartridge_row rows[] = {
    {"NROM 16+8", "nrom.ad", 0, 0, 16 * KiB, 8 * KiB, 16 * KiB, 8 * KiB},
    {"CNROM 32+16", "cnrom.ad", 3, 0, 32 * KiB, 16 * KiB, 16 * KiB, 8 * KiB},
    {"UxROM 64+0", "uxrom.ad", 2, 0, 64 * KiB, 0, 16 * KiB, 8 * KiB},
    {"UxROM 256+0", "uxrom.ad", 2, 0, 256 * KiB, 0, 16 * KiB, 8 * KiB},
    {"MMC1 128+0", "mmc1.ad", 1, 0, 128 * KiB, 0, 32 * KiB, 8 * KiB},
    {"MMC1 256+128", "mmc1.ad", 1, 0, 256 * KiB, 128 * KiB, 32 * KiB, 8 * KiB},
    {"MMC3 128+128", "mmc3.ad", 4, 0, 128 * KiB, 128 * KiB, 8 * KiB, 2 * KiB},
    {"MMC3 512+256", "mmc3.ad", 4, 0, 512 * KiB, 256 * KiB, 8 * KiB, 2 * KiB},
    {"VRC4 128+128", "vrc4a_vrc4c.ad", 21, 1, 128 * KiB, 128 * KiB, 8 * KiB, 2 * KiB},
    {"FME-7 256+128", "fme7.ad", 69, 0, 256 * KiB, 128 * KiB, 8 * KiB, 1 * KiB},
};



size_t once_requests(const cartridge_row& row) {
  return (row.prg_size + row.chr_size) / 256 + row.prg_size / row.prg_bank +
         (row.chr_size > 0 ? row.chr_size / row.chr_bank : 0);
}

double once_seconds(const cartridge_row& row) { return double(once_requests(row)) * latency_ms / 1000; }

// The wall time of one Auto dump of the row's cartridge, and its requests; negative when it failed.
double auto_dump_seconds(const cartridge_row& row, const std::string& out, int& requests) {
  cartridge_config config;
  config.mapper = row.mapper;
  config.submapper = row.submapper;
  config.prg = bench_rom(row.prg_size, 1);
  config.chr = bench_rom(row.chr_size, 2);
  const std::shared_ptr<sim_device> reader = bench_cartridge_install(std::move(config), latency_ms);
  dump_request request = bench_dump_request(row.script, out);
  request.mapper = row.mapper;
  request.cpu.increase = increase_auto;
  request.ppu.increase = increase_auto;
  const auto start = std::chrono::steady_clock::now();
  const bool made = dump_run(request) && request.real_run == run_outcome::succeeded;
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  requests = reader->requests;
  usb_transport_select(nullptr);
  const bool sized = std::filesystem::exists(out) && std::filesystem::file_size(out) == 16 + row.prg_size + row.chr_size;
  if (!made || !sized) std::fprintf(stderr, "%s: the dump failed or has other sizes\n", row.name);
  return made && sized ? wall.count() : -1;
}

}  // namespace

int main() {
  const std::string out =
      (std::filesystem::temp_directory_path() / ("korvu-auto-size-" + std::to_string(::getpid()) + ".nes")).string();
  std::printf("request latency %d ms; ratio = Auto dump wall time / true sizes read once (target <= %.2f)\n",
              latency_ms, target);
  double worst = 0;
  const char* worst_name = "";
  for (const cartridge_row& row : rows) {
    int requests = 0;
    const double wall = auto_dump_seconds(row, out, requests);
    if (wall < 0) return 1;
    const double ratio = wall / once_seconds(row);
    std::printf("auto-size %-14s %7.3f s, once %7.3f s: %.3f (requests %5d, once %5zu: %.3f)\n", row.name, wall,
                once_seconds(row), ratio, requests, once_requests(row), double(requests) / double(once_requests(row)));
    if (ratio > worst) {
      worst = ratio;
      worst_name = row.name;
    }
  }
  std::printf("auto-size worst: %.3f (%s)\n", worst, worst_name);
  std::filesystem::remove(out);
  return 0;
}
