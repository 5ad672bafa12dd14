// The sinks a job reports through from its worker thread. None touches a
// control: text and values go to the GUI thread through the job's channel,
// and nothing more is sent once the job is cancelled.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

// user_data: a log_link.
void gui_log_print(void* user_data, const char* format, ...) __attribute__((format(printf, 2, 3)));
void gui_log_vprint(void* user_data, const char* format, va_list args);

// gauge: a gauge_link; label: a label_link or null.
void gauge_set_range(void* gauge, int32_t total);
void gauge_set_value(void* gauge, void* label, int32_t value);
void gauge_add_value(void* gauge, void* label, int32_t delta);
void label_print(void* label, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The text of a gauge label: "0x%06x/0x%06x", or "skip" padded to the same width.
std::string gauge_label_text(int32_t value, int32_t range);
