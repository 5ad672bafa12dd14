// A gauge and its label that a transfer moves as it goes.
#pragma once

#include <cstdint>

struct progress_sink {
  void* gauge = nullptr;
  void* label = nullptr;
  void (*set_range)(void* gauge, int32_t total) = nullptr;
  void (*set_value)(void* gauge, void* label, int32_t value) = nullptr;
  void (*add_value)(void* gauge, void* label, int32_t delta) = nullptr;
  void (*print_label)(void* label, const char* format, ...) = nullptr;

  // A transfer of `total` units starts from nothing.
  void begin(int32_t total) const {
    set_range(gauge, total);
    set_value(gauge, label, 0);
  }
  void restart() const { set_value(gauge, label, 0); }
  void add(int32_t delta) const { add_value(gauge, label, delta); }
  void caption(const char* text) const { print_label(label, "%s", text); }
};

// Moves no gauge; shared by every transfer that must not show progress.
extern const progress_sink progress_none;
