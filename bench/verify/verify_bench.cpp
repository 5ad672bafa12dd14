// The cost of a verified dump: wall time with every block read twice over
// the time of a plain dump, at a fixed request latency of the virtual reader,
// for a table of cartridges, and the same for the number of requests.
// Target: at most 2.05 for each.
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

constexpr int latency_ms = 1;
constexpr int runs = 3;
constexpr size_t KiB = 1024;

struct bench_board {
  const char* script;
  int mapper;
  size_t prg, chr;
};

const bench_board boards[] = {
    {"nrom.ad", 0, 32 * KiB, 8 * KiB},
    {"uxrom.ad", 2, 128 * KiB, 0},
    {"mmc1.ad", 1, 256 * KiB, 128 * KiB},
    {"mmc3.ad", 4, 128 * KiB, 128 * KiB},
};

struct dump_cost {
  double seconds = -1;  // negative when the dump failed
  int requests = 0;     // control transfers of the real run
};

dump_cost timed_dump(const bench_board& board, bool verify) {
  cartridge_config config;
  config.mapper = board.mapper;
  config.prg = bench_rom(board.prg, 7);
  config.chr = bench_rom(board.chr, 8);
  const std::shared_ptr<sim_device> reader = bench_cartridge_install(std::move(config), latency_ms);

  const std::string out = bench_temp_path("verify.nes").string();
  dump_request request = bench_dump_request(board.script, out);
  request.cpu.increase = increase_auto;
  request.verify = verify;
  const auto start = std::chrono::steady_clock::now();
  const bool made = dump_run(request);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(out);
  if (!made || request.real_run != run_outcome::succeeded) return {};
  return {wall, reader->requests};
}

}  // namespace

int main() {
  double worst = 0;
  double worst_requests = 0;
  std::printf("latency %d ms per request\n", latency_ms);
  for (const bench_board& board : boards) {
    // The best of a few runs, taken in turn, so that a busy machine's pauses fall out.
    dump_cost plain, verified;
    for (int run = 0; run < runs; run++) {
      const dump_cost plain_run = timed_dump(board, false);
      const dump_cost verified_run = timed_dump(board, true);
      if (plain_run.seconds < 0 || verified_run.seconds < 0) {
        std::fprintf(stderr, "%s: dump failed\n", board.script);
        return 1;
      }
      if (run == 0 || plain_run.seconds < plain.seconds) plain = plain_run;
      if (run == 0 || verified_run.seconds < verified.seconds) verified = verified_run;
    }
    const double ratio = verified.seconds / plain.seconds;
    worst = std::max(worst, ratio);
    const double request_ratio = double(verified.requests) / plain.requests;
    worst_requests = std::max(worst_requests, request_ratio);
    std::printf(
        "%-10s %4zu+%-4zu KiB  plain %.3f s, %d requests  verify %.3f s, %d requests  "
        "verify-ratio: %.3f  request-ratio: %.3f\n",
        board.script, board.prg / KiB, board.chr / KiB, plain.seconds, plain.requests, verified.seconds,
        verified.requests, ratio, request_ratio);
  }
  // Requests do not depend on the machine's load; wall time does.
  std::printf("verify-ratio-worst: %.3f (target <= 2.05), request-ratio-worst: %.3f\n", worst, worst_requests);
  return 0;
}
