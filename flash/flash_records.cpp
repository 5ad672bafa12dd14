#include "flash/flash_records.h"

#include "reader/reader_ops.h"

void program_request_use_reader(program_request& request, const reader_ops* ops) {
  request.ops = ops;
  request.cpu.bus = &ops->cpu;
  request.ppu.bus = &ops->ppu;
}
