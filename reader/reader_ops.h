// The table of reader operations through which every job reaches a reader.
// An operation that fails throws job_error; open returns null when no reader
// answers.
#pragma once

#include <cstdint>

#include "base/job_error.h"
#include "base/log_sink.h"
#include "base/progress_sink.h"

struct reader_handle;  // each driver's own record, opaque to the jobs

struct bus_ops {
  void (*read)(reader_handle* reader, const progress_sink* progress, int32_t address, int32_t length,
               uint8_t* destination);
  void (*write)(reader_handle* reader, int32_t address, int32_t length, const uint8_t* source);
  void (*flash_config)(reader_handle* reader, int32_t command_0000, int32_t command_2aaa, int32_t command_5555,
                       int32_t page_size, bool retry);
  void (*flash_erase)(reader_handle* reader, int32_t address, bool wait);
  int32_t (*flash_program)(reader_handle* reader, const progress_sink* progress, int32_t address, int32_t length,
                           const uint8_t* data, bool wait, bool skip_blank);
  void (*flash_query)(reader_handle* reader, uint8_t reply[2]);
};

struct reader_ops {
  const char* name;
  reader_handle* (*open)(const log_sink* log);
  void (*close)(reader_handle* reader);
  void (*init)(reader_handle* reader);
  void (*flash_status)(reader_handle* reader, uint8_t busy[2]);
  uint8_t (*vram_connection)(reader_handle* reader);
  bus_ops cpu;
  bus_ops ppu;
};

extern const reader_ops reader_dummy;
extern const reader_ops reader_usb;
