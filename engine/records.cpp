#include "engine/records.h"

#include "reader/reader_ops.h"

void dump_request_use_reader(dump_request& request, const reader_ops* ops) {
  request.ops = ops;
  request.cpu.bus = &ops->cpu;
  request.ppu.bus = &ops->ppu;
}
