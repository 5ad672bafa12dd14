#include "base/progress_sink.h"

namespace {
void no_range(void*, int32_t) {}
void no_value(void*, void*, int32_t) {}
void no_label(void*, const char*, ...) {}
}  // namespace

const progress_sink progress_none = {nullptr, nullptr, no_range, no_value, no_value, no_label};
