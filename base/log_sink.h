// Where a job's messages go: the window's log, a terminal, or a test's capture.
#pragma once

#include <cstdarg>

struct log_sink {
  void* user_data = nullptr;
  void (*print)(void* user_data, const char* format, ...) = nullptr;
  void (*vprint)(void* user_data, const char* format, va_list args) = nullptr;
};

// Formats through a sink's print; every layer's one way of writing a message.
void log_printf(const log_sink& log, const char* format, ...) __attribute__((format(printf, 2, 3)));
