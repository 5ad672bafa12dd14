#include "base/log_sink.h"

void log_printf(const log_sink& log, const char* format, ...) {
  if (!log.vprint) return;
  va_list args;
  va_start(args, format);
  log.vprint(log.user_data, format, args);
  va_end(args);
}
