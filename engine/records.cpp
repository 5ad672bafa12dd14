#include "engine/records.h"

#include "reader/reader_ops.h"

namespace {
void no_range(void*, int32_t) {}
void no_value(void*, void*, int32_t) {}
void no_label(void*, const char*, ...) {}
}  // namespace

const progress_sink progress_none = {nullptr, nullptr, no_range, no_value, no_value, no_label};

void log_printf(const log_sink& log, const char* format, ...) {
  if (!log.vprint) return;
  va_list args;
  va_start(args, format);
  log.vprint(log.user_data, format, args);
  va_end(args);
}

void throw_text(const char* message) { throw message; }

void dump_request_use_reader(dump_request& request, const reader_ops* ops) {
  request.ops = ops;
  request.cpu.bus = &ops->cpu;
  request.ppu.bus = &ops->ppu;
}
