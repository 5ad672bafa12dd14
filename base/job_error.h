// How a driver reports a fatal reader error.
#pragma once

// Raises a fatal reader error; never returns. The text must stay valid while
// the raise unwinds (drivers keep it in their handle).
using raise_error_fn = void (*)(const char* message);

// The exception type raise_error throws: pointer to constant text.
[[noreturn]] void throw_text(const char* message);
