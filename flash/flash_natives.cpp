#include "flash/flash_natives.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/shared_natives.h"
#include "flash/flash_records.h"
#include "reader/reader_ops.h"
#include "script/script_host.h"

namespace {

using region_of = flash_region program_request::*;
constexpr region_of cpu_side = &program_request::cpu;
constexpr region_of ppu_side = &program_request::ppu;

struct program_ranges {
  value_range length;
  value_range address;  // end exclusive
};
constexpr program_ranges cpu_ranges = {{0x100, 0x4000}, {0x8000, 0x10000}};
constexpr program_ranges ppu_ranges = {{0x100, 0x2000}, {0x0000, 0x2000}};

constexpr auto erase_poll = std::chrono::milliseconds(2);
constexpr auto program_poll = std::chrono::milliseconds(2);
constexpr int32_t reader_page = 256;
// A chip still busy this many times its datasheet erase time will not become ready.
constexpr int64_t busy_factor = 20;
constexpr int64_t busy_floor_ms = 1000;

// The dummy reader has no chips: the checks that read one are skipped, and say so.
bool without_chips(const program_request& request) { return request.ops == &reader_dummy; }

// Ends the run after a message of its own: no call stack follows it, and no
// later native runs, so a script cannot carry on past it.
SQRESULT refuse(HSQUIRRELVM vm, program_request& request) {
  request.control.refused = true;
  return sq_throwerror(vm, _SC("job refused"));
}

SQInteger refuse_with(HSQUIRRELVM vm, program_request& request) {
  const SQChar* text = nullptr;
  if (SQ_FAILED(sq_getstring(vm, 3, &text))) return sq_throwerror(vm, _SC("argument type error"));
  log_printf(request.log, "%s\n", text);
  return refuse(vm, request);
}

SQInteger any_mapper(HSQUIRRELVM vm, program_request& request) {
  sq_pushbool(vm, request.any_mapper ? SQTrue : SQFalse);
  return 1;
}

int64_t busy_limit_ms(const flash_region& region) {
  return std::max(busy_floor_ms, int64_t(region.device.erase_wait) * busy_factor);
}

// A chip that never becomes ready would keep the job polling for ever. The
// time counts from the chip's last work, or from when it was first seen busy.
bool overdue(program_request& request, flash_region& region) {
  const auto now = std::chrono::steady_clock::now();
  if (region.busy_since == std::chrono::steady_clock::time_point{}) region.busy_since = now;
  const auto busy = now - region.busy_since;
  if (busy < std::chrono::milliseconds(busy_limit_ms(region))) return false;
  log_printf(request.log, "%s %s did not become ready within %lld ms (its datasheet erase time is %d ms)\n",
             region.name, region.device.name.c_str(), static_cast<long long>(busy_limit_ms(region)),
             region.device.erase_wait);
  return true;
}

char mirroring_letter(uint8_t code) {
  switch (code) {
    case 5:
    case 10:
      return 'V';
    case 9:
    case 12:
      return 'H';
    default:
      return '?';
  }
}

SQInteger vram_mirrorfind(HSQUIRRELVM, program_request& request) {
  const char cartridge = mirroring_letter(request.ops->vram_connection(request.reader));
  const char image = request.mirroring == 1 ? 'V' : 'H';
  if (cartridge != image) {
    log_printf(request.log, "warning: vram connection is unmmacted\n");
    log_printf(request.log, "cartridge:%c romimage:%c\n", cartridge, image);
  }
  return 0;
}

template <region_of side>
SQInteger command_register(HSQUIRRELVM vm, program_request& request) {
  SQInteger number = 0, base = 0, window = 0;
  if (SQ_FAILED(script_int_args(vm, {&number, &base, &window}))) return SQ_ERROR;
  flash_region& region = request.*side;
  const int32_t address = static_cast<int32_t>((number & (window - 1)) | base);
  switch (number) {
    case 0x0000:
      region.command_0000 = address;
      break;
    case 0x02aa:
    case 0x2aaa:
      region.command_2aaa = address;
      break;
    case 0x0555:
    case 0x5555:
      region.command_5555 = address;
      break;
    default:
      return sq_throwerror(vm, _SC("unknown command address"));
  }
  region.config_pending = true;
  return 0;
}

// The chip chosen for this bus, for the core script's checks against the board.
template <region_of side>
SQInteger device_get(HSQUIRRELVM vm, program_request& request) {
  const flash_device& device = (request.*side).device;
  sq_newtable(vm);
  sq_pushstring(vm, _SC("name"), -1);
  sq_pushstring(vm, device.name.c_str(), -1);
  sq_newslot(vm, -3, SQFalse);
  sq_pushstring(vm, _SC("command_mask"), -1);
  sq_pushinteger(vm, device.command_mask);
  sq_newslot(vm, -3, SQFalse);
  return 1;
}

template <region_of side, const program_ranges& ranges>
SQInteger program_check(HSQUIRRELVM vm, program_request& request) {
  SQInteger address = 0, length = 0;
  if (SQ_FAILED(script_int_args(vm, {&address, &length}))) return SQ_ERROR;
  if (SQ_FAILED(script_range_check(vm, _SC("length"), length, ranges.length))) return SQ_ERROR;
  if (ranges.address.minimum <= address && address + length <= ranges.address.maximum) {
    if (request.reading_back) return 0;
    // No flash board takes 2 GiB; a script looping past that has lost count.
    int32_t& counted = (request.*side).counted;
    if (counted > INT32_MAX - length) return sq_throwerror(vm, _SC("program requests add up to more than 2 GiB"));
    counted += static_cast<int32_t>(length);
    return 0;
  }
  script_vm_print(vm, "address range must be 0x%06x to 0x%06x", ranges.address.minimum, ranges.address.maximum - 1);
  return sq_throwerror(vm, _SC("script logical error"));
}

void config_send(program_request& request, flash_region& region) {
  region.bus->flash_config(request.reader, region.command_0000, region.command_2aaa, region.command_5555,
                           region.device.pagesize, region.device.retry);
  region.config_pending = false;
}

bool read_back(program_request& request, flash_region& region, int32_t address, int32_t length);

template <region_of side>
SQInteger program_start(HSQUIRRELVM vm, program_request& request) {
  flash_region& region = request.*side;
  SQInteger address = 0, length = 0;
  if (SQ_FAILED(script_int_args(vm, {&address, &length}))) return SQ_ERROR;
  if (region.size <= 0) {
    log_printf(request.log, "%s has no image data to program\n", region.name);
    return sq_throwerror(vm, _SC("script logical error"));
  }
  if (request.reading_back) {
    if (without_chips(request)) return 0;
    return read_back(request, region, int32_t(address), int32_t(length)) ? 0 : refuse(vm, request);
  }
  // Only a script thread can wait for its chip; the main flow would stop the whole run.
  if (!script_is_thread(vm)) return sq_throwerror(vm, _SC("program requests must be made from a script thread"));
  region.address = static_cast<int32_t>(address);
  region.length = static_cast<int32_t>(length);
  region.compare_offset = region.offset % region.size;
  if (region.config_pending) config_send(request, region);
  return sq_suspendvm(vm);
}

// Before the first erase: a chip that is not the chosen device would take
// the wrong commands, or none, and a smaller one would hold half the image.
template <region_of side>
SQInteger identify(HSQUIRRELVM vm, program_request& request) {
  flash_region& region = request.*side;
  const flash_device& chosen = region.device;
  if (without_chips(request)) {
    log_printf(request.log, "%s identity check skipped: the dummy reader has no chip\n", region.name);
    return 0;
  }
  config_send(request, region);
  uint8_t answer[2] = {};
  region.bus->flash_query(request.reader, answer);
  if (answer[0] == chosen.id_manufacurer && answer[1] == chosen.id_device) return 0;
  const std::string known = flash_device_names_of(answer[0], answer[1], request.device_table);
  log_printf(request.log,
             "%s: the chip answers the IDs 0x%02x 0x%02x (%s), not those of the chosen %s (0x%02x 0x%02x);"
             " nothing was erased\n",
             region.name, answer[0], answer[1], known.empty() ? "no device of the table" : known.c_str(),
             chosen.name.c_str(), chosen.id_manufacurer, chosen.id_device);
  return refuse(vm, request);
}

template <region_of side>
SQInteger erase_start(HSQUIRRELVM, program_request& request) {
  flash_region& region = request.*side;
  config_send(request, region);
  if (region.device.erase_require) {
    region.bus->flash_erase(request.reader, region.command_2aaa, false);
    region.busy_since = std::chrono::steady_clock::now();
    region.progress.caption("erasing ");
    region.erase_check = true;
  }
  return 0;
}

SQInteger erase_wait(HSQUIRRELVM vm, program_request& request) {
  uint8_t busy[2] = {1, 1};
  while (busy[0] != 0 && busy[1] != 0) {
    if (SQ_FAILED(script_native_refusal(vm))) return SQ_ERROR;
    if ((busy[0] && overdue(request, request.cpu)) || (busy[1] && overdue(request, request.ppu)))
      return refuse(vm, request);
    std::this_thread::sleep_for(erase_poll);
    request.ops->flash_status(request.reader, busy);
  }
  return 0;
}

void program_block(program_request& request, flash_region& region) {
  // The reader takes a whole page from the data; near the image's end it gets a padded copy.
  uint8_t page[reader_page];
  const uint8_t* source = region.data + region.offset;
  if (region.size - region.offset < reader_page) {
    std::fill(std::begin(page), std::end(page), 0xff);
    std::copy(source, region.data + region.size, page);
    source = page;
  }
  const int32_t n = region.bus->flash_program(request.reader, &region.progress, region.address, region.length, source,
                                              false, region.device.erase_require);
  region.busy_since = std::chrono::steady_clock::now();
  region.address += n;
  region.programmed += n;
  region.length -= n;
  region.offset = (region.offset + n) % region.size;
}

// The image bytes [from, from + length) of a read-back request, wrapping at the image's end.
std::vector<uint8_t> image_bytes(const flash_region& region, int32_t from, int32_t length) {
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = region.data[(region.offset + from + i) % region.size];
  return bytes;
}

bool erased(const std::vector<uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xff; });
}

// Reads [from, from + length) of the request at address; false (with the
// message) at the first byte that differs from the image.
bool part_matches(program_request& request, flash_region& region, const progress_sink* progress, int32_t address,
                  int32_t from, int32_t length, const char* format) {
  const std::vector<uint8_t> expected = image_bytes(region, from, length);
  std::vector<uint8_t> held(expected.size());
  region.bus->read(request.reader, progress, address + from, length, held.data());
  const auto differs = std::mismatch(held.begin(), held.end(), expected.begin());
  if (differs.first == held.end()) return true;
  log_printf(request.log, format, region.name, region.checked + from + int32_t(differs.first - held.begin()));
  return false;
}

// One of the script's requests, read back once every chip is done: with
// compare all of it, including the pages the blank skip left unwritten;
// without, a page the image fills and a page it leaves blank, enough to see
// a chip that took nothing, holds another image, or is smaller than the
// device (its banks overwrite each other).
bool read_back(program_request& request, flash_region& region, int32_t address, int32_t length) {
  bool held = true;
  if (request.compare) {
    held = part_matches(request, region, &region.progress, address, 0, length,
                        "%s memory compare failed, offset 0x%06x\n");
  } else {
    bool filled_seen = false, blank_seen = false;
    for (int32_t from = 0; held && from < length && !(filled_seen && blank_seen); from += reader_page) {
      const int32_t part = std::min(reader_page, length - from);
      const bool blank = erased(image_bytes(region, from, part));
      if (blank ? blank_seen : filled_seen) continue;
      (blank ? blank_seen : filled_seen) = true;
      held = part_matches(request, region, &progress_none, address, from, part,
                          "%s check failed, offset 0x%06x: the chip does not hold the image\n");
    }
  }
  region.checked += length;
  region.offset = (region.offset + length) % region.size;
  return held;
}

// A chip that did not take its erase (wrong command addresses for the board,
// a protected chip) would otherwise be programmed over old data unnoticed.
bool erase_verified(program_request& request, flash_region& region) {
  region.erase_check = false;
  if (without_chips(request)) {
    log_printf(request.log, "%s erase check skipped: the dummy reader has no chip\n", region.name);
    return true;
  }
  std::vector<uint8_t> page(reader_page);
  region.bus->read(request.reader, &progress_none, region.command_0000, reader_page, page.data());
  if (erased(page)) return true;
  log_printf(request.log, "%s erase failed\n", region.name);
  return false;
}

// Wakes a thread whose request is done; it runs to its next request or its end.
SQInteger thread_resume(program_request& request, HSQUIRRELVM thread) {
  if (SQ_FAILED(sq_wakeupvm(thread, SQFalse, SQTrue, SQTrue, SQFalse))) {
    sq_settop(thread, 1);
    request.verify_failed = true;  // the thread's script failed: its chip is not fully programmed
    return SQ_VMSTATE_IDLE;
  }
  sq_pop(thread, 1);
  const SQInteger state = sq_getvmstate(thread);
  if (state == SQ_VMSTATE_IDLE) sq_settop(thread, 1);
  return state;
}

SQInteger program_main(HSQUIRRELVM vm, program_request& request) {
  HSQUIRRELVM threads[2] = {};
  if (sq_gettype(vm, 3) != OT_THREAD || sq_gettype(vm, 4) != OT_THREAD) return sq_throwerror(vm, _SC("thread error"));
  sq_getthread(vm, 3, &threads[0]);
  sq_getthread(vm, 4, &threads[1]);
  flash_region* regions[2] = {&request.cpu, &request.ppu};
  SQInteger states[2] = {sq_getvmstate(threads[0]), sq_getvmstate(threads[1])};

  while (states[0] != SQ_VMSTATE_IDLE || states[1] != SQ_VMSTATE_IDLE) {
    if (SQ_FAILED(script_native_refusal(vm))) return SQ_ERROR;
    std::this_thread::sleep_for(program_poll);
    uint8_t busy[2] = {1, 1};
    request.ops->flash_status(request.reader, busy);
    for (int chip = 0; chip < 2; ++chip) {
      if (states[chip] == SQ_VMSTATE_IDLE) continue;
      flash_region& region = *regions[chip];
      if (busy[chip] != 0) {
        if (overdue(request, region)) return refuse(vm, request);
        continue;
      }
      if (region.erase_check && !erase_verified(request, region)) return refuse(vm, request);
      if (region.length > 0) {
        program_block(request, region);
        continue;
      }
      states[chip] = thread_resume(request, threads[chip]);
      if (SQ_FAILED(script_native_refusal(vm))) return SQ_ERROR;
    }
  }
  return 0;
}

// From here on the script's requests read the chips back (test run: are no
// longer counted). A chip still in its last write cycle would answer its
// status instead of its data: both are waited for first.
SQInteger read_back_begin_test(HSQUIRRELVM, program_request& request) {
  request.reading_back = true;
  return 0;
}

SQInteger read_back_begin(HSQUIRRELVM vm, program_request& request) {
  if (request.verify_failed) return refuse(vm, request);  // already reported
  request.reading_back = true;
  if (without_chips(request)) {
    log_printf(request.log, "read-back skipped: the dummy reader has no chips\n");
    return 0;
  }
  uint8_t busy[2] = {1, 1};
  for (request.ops->flash_status(request.reader, busy); busy[0] != 0 || busy[1] != 0;
       request.ops->flash_status(request.reader, busy)) {
    if (SQ_FAILED(script_native_refusal(vm))) return SQ_ERROR;
    if ((busy[0] && overdue(request, request.cpu)) || (busy[1] && overdue(request, request.ppu)))
      return refuse(vm, request);
    std::this_thread::sleep_for(program_poll);
  }
  for (flash_region* region : {&request.cpu, &request.ppu}) {
    region->offset = 0;
    region->checked = 0;
    // A whole read-back takes about as long as the programming: the gauge shows it.
    if (request.compare) region->progress.restart();
    region->progress.caption("checking ");
  }
  return 0;
}

const job_native<program_request> flash_natives[] = {
    {_SC("cpu_write"), cpu_write_arguments, cpu_write_test, cpu_write_direct},
    {_SC("cpu_command"), exactly(3), command_register<cpu_side>, command_register<cpu_side>},
    {_SC("ppu_command"), exactly(3), command_register<ppu_side>, command_register<ppu_side>},
    {_SC("cpu_device"), exactly(0), device_get<cpu_side>, device_get<cpu_side>},
    {_SC("ppu_device"), exactly(0), device_get<ppu_side>, device_get<ppu_side>},
    {_SC("cpu_program"), exactly(2), program_check<cpu_side, cpu_ranges>, program_start<cpu_side>},
    {_SC("ppu_program"), exactly(2), program_check<ppu_side, ppu_ranges>, program_start<ppu_side>},
    {_SC("cpu_erase"), exactly(0), native_nothing, erase_start<cpu_side>},
    {_SC("ppu_erase"), exactly(0), native_nothing, erase_start<ppu_side>},
    {_SC("erase_wait"), exactly(0), native_nothing, erase_wait},
    {_SC("program_main"), exactly(2), native_nothing, program_main},
    // The test run's check reads the cartridge's wiring: the reader is open for it.
    {_SC("vram_mirrorfind"), exactly(0), vram_mirrorfind, native_nothing},
    {_SC("cpu_identify"), exactly(0), native_nothing, identify<cpu_side>},
    {_SC("ppu_identify"), exactly(0), native_nothing, identify<ppu_side>},
    {_SC("read_back_begin"), exactly(0), read_back_begin_test, read_back_begin},
    {_SC("refuse"), exactly(1), refuse_with, refuse_with},
    {_SC("any_mapper"), exactly(0), any_mapper, any_mapper},
};

}  // namespace

void flash_natives_register(HSQUIRRELVM vm, script_run run) { script_register_natives(vm, flash_natives, run); }
