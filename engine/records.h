// Plain records through which a page hands a job to the engine and the engine,
// the script VM and the reader report back.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct bus_ops;
struct reader_ops;
struct reader_handle;

// Raises a fatal reader error; never returns. The text must stay valid while
// the raise unwinds (drivers keep it in their handle).
using raise_error_fn = void (*)(const char* message);

struct log_sink {
  void* user_data = nullptr;
  void (*print)(void* user_data, const char* format, ...) = nullptr;
  void (*vprint)(void* user_data, const char* format, va_list args) = nullptr;
};

struct progress_sink {
  void* gauge = nullptr;
  void* label = nullptr;
  void (*set_range)(void* gauge, int32_t total) = nullptr;
  void (*set_value)(void* gauge, void* label, int32_t value) = nullptr;
  void (*add_value)(void* gauge, void* label, int32_t delta) = nullptr;
  void (*print_label)(void* label, const char* format, ...) = nullptr;
};

// Moves no gauge; shared by every transfer that must not show progress.
extern const progress_sink progress_none;

// The exception type raise_error throws: pointer to constant text.
[[noreturn]] void throw_text(const char* message);

// The multiplier that lets the dump find the ROM's size on the cartridge.
constexpr int32_t increase_auto = 11;

struct memory_region {
  const bus_ops* bus = nullptr;
  const char* name = "";
  int32_t size = 0;
  int32_t offset = 0;
  int32_t attribute = 0;      // 1 read from the cartridge, 0 written to it, 2 unused
  int32_t transfer_mode = 3;  // the whole memory
  std::vector<uint8_t> data;  // empty until memory_new makes it
  int64_t counted = 0;        // test run: bytes the script asked for (a loop may ask for more than 2 GiB)
  int32_t increase = 1;       // 1, 2, 4, or increase_auto
  int32_t read_until = 0;     // Auto: bytes read in full so far, a power of two past the first read
  int32_t found_size = 0;     // Auto: the size whose next bytes mirror the first; 0 while none did
  bool found_wrong = false;   // Auto: a bank after the found size did not repeat its twin
  std::vector<std::pair<int32_t, int32_t>> unstable;  // verified dump: byte ranges that never read the same twice
  int64_t verify_compared = 0;  // verified dump: bytes read twice
  int64_t verify_differed = 0;  // of those, bytes whose two reads differed
  progress_sink progress = progress_none;
};

// How the real run of a job ended; the boolean result of a job only says
// whether the real run was made.
enum class run_outcome { not_run, failed, succeeded };

// What lets a job be stopped from outside and carries a reader failure across
// the script VM, which no C++ exception may cross.
struct job_control {
  const std::atomic<bool>* cancel = nullptr;  // set by the page to abandon the job
  std::string pending_error;                  // text of a raised reader error
  bool refused = false;                       // a native ended the job with a message of its own
  bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
  bool failing() const { return !pending_error.empty() || refused || cancelled(); }
};

// One bus access held back: a write, or a read cycle whose byte nobody keeps.
struct held_access {
  int32_t address = 0;
  std::vector<uint8_t> bytes;  // a write's bytes
  bool cycle = false;          // a read cycle instead of a write
};

// Auto, past a ROM's found size: the bank switches for the reads it skips
// (writes at $8000-$FFFF and the read cycles between them) are held back and
// dropped with them; anything else sends what is held first, in order.
struct held_writes {
  bool holding = false;
  std::vector<held_access> writes;
  // Block reads made while holding with nothing sent since: the cartridge answers them the same again.
  std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> unchanged_blocks;
};

struct dump_request {
  int32_t mode = 0;  // 0 dump, 1 read work RAM, 2 write work RAM
  std::string script_path;
  std::string image_path;
  std::vector<uint8_t>* ram_read_into = nullptr;  // mode 1: the RAM goes here, not into image_path
  reader_handle* reader = nullptr;
  const reader_ops* ops = nullptr;
  memory_region cpu;
  memory_region ppu;
  int32_t mapper = -1;
  uint8_t quiet = 1;
  uint8_t battery = 0;
  bool nes2_header = false;  // a NES 2.0 header instead of iNES
  bool verify = false;       // every block read twice; a dump that differs is not saved
  uint32_t crc = 0;
  log_sink log;
  raise_error_fn raise_error = throw_text;

  std::string core_script = "dumpcore.nut";
  run_outcome real_run = run_outcome::not_run;
  bool output_written = false;  // the real run saved its image or RAM image
  job_control control;
  held_writes held;
};

// Points the request and both of its memories at one reader's operations.
void dump_request_use_reader(dump_request& request, const reader_ops* ops);

// Formats through a sink's print; the engine's one way of writing a message.
void log_printf(const log_sink& log, const char* format, ...) __attribute__((format(printf, 2, 3)));
