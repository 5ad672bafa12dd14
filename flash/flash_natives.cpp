#include "flash/flash_natives.h"

#include <algorithm>
#include <chrono>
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
constexpr auto compare_poll = std::chrono::milliseconds(6);
constexpr int32_t reader_page = 256;
constexpr int32_t erase_sample = 16;

program_request* job(HSQUIRRELVM vm) {
  program_request* request = nullptr;
  return SQ_SUCCEEDED(script_job_arg(vm, &request)) ? request : nullptr;
}

SQRESULT stop_if_failing(HSQUIRRELVM vm, const program_request& request) {
  if (!request.control.failing()) return SQ_OK;
  return sq_throwerror(vm, request.control.pending_error.empty() ? _SC("job cancelled")
                                                                 : request.control.pending_error.c_str());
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

SQInteger vram_mirrorfind(HSQUIRRELVM vm) {
  program_request* request = job(vm);
  if (!request) return SQ_ERROR;
  const char cartridge = mirroring_letter(request->ops->vram_connection(request->reader));
  const char image = request->mirroring == 1 ? 'V' : 'H';
  if (cartridge != image) {
    log_printf(request->log, "warning: vram connection is unmmacted\n");
    log_printf(request->log, "cartridge:%c romimage:%c\n", cartridge, image);
  }
  return 0;
}

template <region_of side>
SQInteger command_register(HSQUIRRELVM vm) {
  program_request* request = job(vm);
  if (!request) return SQ_ERROR;
  SQInteger number = 0, base = 0, window = 0;
  if (SQ_FAILED(script_int_args(vm, {&number, &base, &window}))) return SQ_ERROR;
  flash_region& region = request->*side;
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
  region.config_pending = 1;
  return 0;
}

// The chip chosen for this bus, for the core script's checks against the board.
template <region_of side>
SQInteger device_get(HSQUIRRELVM vm) {
  program_request* request = job(vm);
  if (!request) return SQ_ERROR;
  const flash_device& device = (request->*side).device;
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
SQInteger program_check(HSQUIRRELVM vm) {
  program_request* request = job(vm);
  if (!request) return SQ_ERROR;
  SQInteger address = 0, length = 0;
  if (SQ_FAILED(script_int_args(vm, {&address, &length}))) return SQ_ERROR;
  if (SQ_FAILED(script_range_check(vm, _SC("length"), length, ranges.length))) return SQ_ERROR;
  if (ranges.address.minimum <= address && address + length <= ranges.address.maximum) {
    (request->*side).counted += static_cast<int32_t>(length);
    return 0;
  }
  script_vm_print(vm, "address range must be 0x%06x to 0x%06x", ranges.address.minimum,
                  ranges.address.maximum - 1);
  return sq_throwerror(vm, _SC("script logical error"));
}

void config_send(program_request& request, flash_region& region) {
  region.bus->flash_config(request.reader, region.command_0000, region.command_2aaa, region.command_5555,
                           region.device.pagesize, region.device.retry != 0);
  region.config_pending = 0;
}

template <region_of side>
SQInteger program_start(HSQUIRRELVM vm) {
  program_request* request = job(vm);
  if (!request) return SQ_ERROR;
  flash_region& region = request->*side;
  SQInteger address = 0, length = 0;
  if (SQ_FAILED(script_int_args(vm, {&address, &length}))) return SQ_ERROR;
  // Only a script thread can wait for its chip; the main flow would stop the whole run.
  if (vm == request->real_vm) return sq_throwerror(vm, _SC("program requests must be made from a script thread"));
  if (region.size <= 0) {
    log_printf(request->log, "%s has no image data to program\n", region.name);
    return sq_throwerror(vm, _SC("script logical error"));
  }
  region.address = static_cast<int32_t>(address);
  region.length = static_cast<int32_t>(length);
  region.compare_address = region.address;
  region.compare_length = region.length;
  region.compare_offset = region.offset % region.size;
  if (region.config_pending) config_send(*request, region);
  return sq_suspendvm(vm);
}

template <region_of side>
SQInteger erase_start(HSQUIRRELVM vm) {
  program_request* request = job(vm);
  if (!request) return SQ_ERROR;
  flash_region& region = request->*side;
  config_send(*request, region);
  if (region.device.erase_require) {
    region.bus->flash_erase(request->reader, region.command_2aaa, false);
    region.progress.print_label(region.progress.label, "erasing ");
    region.erase_check = 1;
  }
  return 0;
}

SQInteger erase_wait(HSQUIRRELVM vm) {
  program_request* request = job(vm);
  if (!request) return SQ_ERROR;
  uint8_t busy[2] = {1, 1};
  while (busy[0] != 0 && busy[1] != 0) {
    if (SQ_FAILED(stop_if_failing(vm, *request))) return SQ_ERROR;
    std::this_thread::sleep_for(erase_poll);
    request->ops->flash_status(request->reader, busy);
  }
  return 0;
}

// The image bytes of the finished request, wrapping at the image's end.
std::vector<uint8_t> expected_bytes(const flash_region& region) {
  std::vector<uint8_t> bytes(static_cast<size_t>(region.compare_length));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = region.data[(region.compare_offset + i) % region.size];
  return bytes;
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
  const int32_t n = region.bus->flash_program(request.reader, &region.progress, region.address, region.length,
                                              source, false, region.device.erase_require != 0);
  region.address += n;
  region.programmed += n;
  region.length -= n;
  region.offset = (region.offset + n) % region.size;
}

// With compare the whole request is read back. Without it, the first page
// that is not blank is: a chip that took none of the commands (a device that
// is not the one on the board) would otherwise pass as programmed.
bool request_verified(program_request& request, flash_region& region) {
  const bool whole = request.compare == 1;
  if (region.programmed == 0 || (!whole && !region.sample_pending)) return true;
  std::vector<uint8_t> expected = expected_bytes(region);
  if (!whole && expected.size() > size_t(reader_page)) expected.resize(reader_page);
  const bool blank = std::all_of(expected.begin(), expected.end(), [](uint8_t b) { return b == 0xff; });
  if (region.device.erase_require && blank) return true;
  std::vector<uint8_t> read_back(expected.size());
  region.bus->read(request.reader, &progress_none, region.compare_address, int32_t(read_back.size()),
                   read_back.data());
  region.sample_pending = 0;
  if (read_back == expected) return true;
  if (whole)
    log_printf(request.log, "%s memory compare failed, offset 0x%06x\n", region.name, region.programmed);
  else
    log_printf(request.log, "%s check failed: the first programmed page reads back wrong\n", region.name);
  return false;
}

// A chip that did not take its erase (wrong command addresses for the board,
// a protected chip) would otherwise be programmed over old data unnoticed.
bool erase_verified(program_request& request, flash_region& region) {
  region.erase_check = 0;
  uint8_t sample[erase_sample];
  region.bus->read(request.reader, &progress_none, region.command_0000, erase_sample, sample);
  if (std::all_of(std::begin(sample), std::end(sample), [](uint8_t b) { return b == 0xff; })) return true;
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

SQInteger program_main(HSQUIRRELVM vm) {
  if (sq_gettop(vm) != 4) return sq_throwerror(vm, _SC("argument number error"));
  program_request* request = job(vm);
  if (!request) return SQ_ERROR;
  HSQUIRRELVM threads[2] = {};
  if (sq_gettype(vm, 3) != OT_THREAD || sq_gettype(vm, 4) != OT_THREAD) return sq_throwerror(vm, _SC("thread error"));
  sq_getthread(vm, 3, &threads[0]);
  sq_getthread(vm, 4, &threads[1]);
  flash_region* regions[2] = {&request->cpu, &request->ppu};
  SQInteger states[2] = {sq_getvmstate(threads[0]), sq_getvmstate(threads[1])};
  const auto poll = request->compare == 1 ? compare_poll : program_poll;

  while (states[0] != SQ_VMSTATE_IDLE || states[1] != SQ_VMSTATE_IDLE) {
    if (SQ_FAILED(stop_if_failing(vm, *request))) return SQ_ERROR;
    std::this_thread::sleep_for(poll);
    uint8_t busy[2] = {1, 1};
    request->ops->flash_status(request->reader, busy);
    for (int chip = 0; chip < 2; ++chip) {
      if (states[chip] == SQ_VMSTATE_IDLE || busy[chip] != 0) continue;
      flash_region& region = *regions[chip];
      if (region.erase_check && !erase_verified(*request, region)) {
        request->verify_failed = true;
        return 0;
      }
      if (region.length > 0) {
        program_block(*request, region);
        continue;
      }
      if (!request_verified(*request, region)) {
        request->verify_failed = true;
        return 0;
      }
      states[chip] = thread_resume(*request, threads[chip]);
      if (SQ_FAILED(stop_if_failing(vm, *request))) return SQ_ERROR;
    }
  }
  return 0;
}

SQInteger cpu_write_real(HSQUIRRELVM vm) {
  program_request* request = job(vm);
  return request ? cpu_write_to(vm, request->reader, request->cpu.bus) : SQ_ERROR;
}

constexpr native_binding test_natives[] = {
    KORVU_NATIVE("cpu_write", cpu_write_test),
    KORVU_NATIVE("cpu_command", command_register<cpu_side>),
    KORVU_NATIVE("ppu_command", command_register<ppu_side>),
    KORVU_NATIVE("cpu_device", device_get<cpu_side>),
    KORVU_NATIVE("ppu_device", device_get<ppu_side>),
    KORVU_NATIVE("cpu_program", (program_check<cpu_side, cpu_ranges>)),
    KORVU_NATIVE("ppu_program", (program_check<ppu_side, ppu_ranges>)),
    KORVU_NATIVE("cpu_erase", native_nothing),
    KORVU_NATIVE("ppu_erase", native_nothing),
    KORVU_NATIVE("erase_wait", native_nothing),
    KORVU_NATIVE("program_main", native_nothing),
    KORVU_NATIVE("vram_mirrorfind", vram_mirrorfind),
};

constexpr native_binding real_natives[] = {
    KORVU_NATIVE("cpu_write", cpu_write_real),
    KORVU_NATIVE("cpu_command", command_register<cpu_side>),
    KORVU_NATIVE("ppu_command", command_register<ppu_side>),
    KORVU_NATIVE("cpu_device", device_get<cpu_side>),
    KORVU_NATIVE("ppu_device", device_get<ppu_side>),
    KORVU_NATIVE("cpu_program", program_start<cpu_side>),
    KORVU_NATIVE("ppu_program", program_start<ppu_side>),
    KORVU_NATIVE("cpu_erase", erase_start<cpu_side>),
    KORVU_NATIVE("ppu_erase", erase_start<ppu_side>),
    KORVU_NATIVE("erase_wait", erase_wait),
    KORVU_NATIVE("program_main", program_main),
    KORVU_NATIVE("vram_mirrorfind", native_nothing),
};

}  // namespace

void flash_bind_test(HSQUIRRELVM vm) { script_register_all(vm, test_natives); }
void flash_bind_real(HSQUIRRELVM vm) { script_register_all(vm, real_natives); }
