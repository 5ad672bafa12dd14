// A log sink that keeps what it is given, for assertions on messages.
#pragma once

#include <cstdio>
#include <string>

#include "engine/records.h"

struct capture_log {
  std::string text;

  static void append(void* self, const char* format, va_list args) {
    char buffer[4096];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    static_cast<capture_log*>(self)->text += buffer;
  }
  static void print(void* self, const char* format, ...) {
    va_list args;
    va_start(args, format);
    append(self, format, args);
    va_end(args);
  }
  log_sink sink() { return {this, print, append}; }
  bool has(const std::string& part) const { return text.find(part) != std::string::npos; }
};
