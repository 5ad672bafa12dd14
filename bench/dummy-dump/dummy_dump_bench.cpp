// Wall time of a dummy-reader dump of 128 KiB PRG + 64 KiB CHR against the
// time the dummy reader must sleep (384 blocks of 10 ms): the engine's overhead.
#include <sys/resource.h>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench/bench_support.h"
#include "engine/dump_job.h"
#include "reader/reader_ops.h"

int main() {
  const std::string out = bench_temp_path("dummy.nes").string();
  dump_request request;
  request.script_path = KORVU_BENCH_DIR "/big.ad";
  request.image_path = out;
  request.core_script = KORVU_DATA_DIR "/dumpcore.nut";
  job_use_reader(request, &reader_dummy);
  request.log = bench_quiet_log;

  const auto start = std::chrono::steady_clock::now();
  const bool made = dump_run(request);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::filesystem::remove(out);
  if (!made || request.real_run != run_outcome::succeeded) {
    std::fprintf(stderr, "dump failed\n");
    return 1;
  }
  const double slept = 384 * 0.010;
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("wall %.3f s, dummy sleeps %.3f s\n", wall, slept);
  std::printf("peak-memory-kib: %ld\n", usage.ru_maxrss);
  std::printf("dummy-dump-ratio: %.3f\n", wall / slept);
  return 0;
}
