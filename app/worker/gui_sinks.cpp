#include "app/worker/gui_sinks.h"

#include <cstdio>

#include "app/page_helpers.h"
#include "app/worker/job_channel.h"

namespace {

gauge_link& as_gauge(void* gauge) { return *static_cast<gauge_link*>(gauge); }

// The values are stored first; one refresh is queued per burst of changes.
void gauge_queue(gauge_link& gauge) {
  if (!gauge.channel->cancelled() && !gauge.queued.exchange(true)) gauge.channel->post([&gauge] { gauge.refresh(); });
}

void gauge_show(gauge_link& gauge, void* label, int32_t value) {
  if (gauge.channel->cancelled()) return;
  if (label) static_cast<label_link*>(label)->show(gauge_label_text(value, gauge.range.load()));
  gauge_queue(gauge);
}

}  // namespace

std::string gauge_label_text(int32_t value, int32_t range) {
  if (range == 1) return "skip             ";
  char text[32];
  std::snprintf(text, sizeof text, "0x%06x/0x%06x", static_cast<unsigned>(value), static_cast<unsigned>(range));
  return text;
}

void gui_log_vprint(void* user_data, const char* format, va_list args) {
  const log_link& link = *static_cast<log_link*>(user_data);
  if (link.channel->cancelled()) return;
  link.channel->post_text(link.view, text_vformat(format, args));
}

void gui_log_print(void* user_data, const char* format, ...) {
  va_list args;
  va_start(args, format);
  gui_log_vprint(user_data, format, args);
  va_end(args);
}

void gauge_set_range(void* gauge, int32_t total) {
  as_gauge(gauge).range.store(total > 0 ? total : 1);
  gauge_queue(as_gauge(gauge));
}

void gauge_set_value(void* gauge, void* label, int32_t value) {
  as_gauge(gauge).value.store(value);
  gauge_show(as_gauge(gauge), label, value);
}

void gauge_add_value(void* gauge, void* label, int32_t delta) {
  gauge_show(as_gauge(gauge), label, as_gauge(gauge).value.fetch_add(delta) + delta);
}

void label_print(void* label, const char* format, ...) {
  label_link& link = *static_cast<label_link*>(label);
  if (link.channel->cancelled()) return;
  va_list args;
  va_start(args, format);
  link.show(text_vformat(format, args));
  va_end(args);
}
