// Settings and helpers of the USB reader driver (its table is reader_usb).
#pragma once

#include <string>

// The shell-style pattern the reader's manufacturer string must match, for
// the whole process; "*" until set (GUI: "usb.manufacturer" in korvu.cfg,
// CLI: --usb-manufacturer).
void reader_usb_manufacturer_set(const std::string& pattern);
std::string reader_usb_manufacturer();

// Whole-string, case-sensitive shell match: "*", "?", "[a-z]" with "^" to
// negate, "]" or "-" first in a set as members, backslash for a literal.
bool reader_usb_pattern_match(const std::string& pattern, const std::string& text);
