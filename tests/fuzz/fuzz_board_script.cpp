// Any board script through the dump job and the work-RAM read job, with the
// dummy reader; a script still running after a moment is cancelled, as the
// window's cancel button does, and must then stop at once.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/dump_job.h"
#include "engine/workram_job.h"
#include "reader/reader_ops.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr auto patience = std::chrono::milliseconds(20);
constexpr auto stop_limit = std::chrono::seconds(2);

void run_cancelled_after_a_moment(bool (*job)(dump_request&), dump_request& request) {
  std::atomic<bool> cancel{false};
  request.control.cancel = &cancel;
  std::mutex guard;
  std::condition_variable changed;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(guard);
    if (changed.wait_for(lock, patience, [&] { return done; })) return;
    cancel = true;
    if (!changed.wait_for(lock, stop_limit, [&] { return done; })) __builtin_trap();  // cancel did not stop it
  });
  try {
    job(request);
  } catch (const job_error&) {
    // a raised reader error: the dummy reader raises none, but a job may pass one on
  }
  {
    std::lock_guard<std::mutex> lock(guard);
    done = true;
  }
  changed.notify_all();
  watchdog.join();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script = fuzz_file(data, size, "board.ad");
  for (job_kind kind : {job_kind::dump, job_kind::ram_read}) {
    const bool dump = kind == job_kind::dump;
    dump_request request;
    request.kind = kind;
    request.script_path = script;
    request.image_path = (fuzz_dir() / (dump ? "out.nes" : "out.sav")).string();
    request.core_script = KORVU_DATA_DIR "/dumpcore.nut";
    request.log = fuzz_log();
    request.cpu.increase = increase_auto;
    request.ppu.increase = 1;
    job_use_reader(request, &reader_dummy);
    run_cancelled_after_a_moment(dump ? dump_run : workram_run, request);
  }
  return 0;
}
