// Whole-file helpers for images and RAM images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The whole file; empty when it cannot be opened or is empty.
std::vector<uint8_t> file_load(const std::string& path);

// Reads up to length bytes from the start of the file; returns 1 when the file
// cannot be opened, else 0 (a shorter file leaves the rest unchanged).
int file_load_into(uint8_t* buffer, const std::string& path, int64_t length);

// Writes the parts in order into a temporary file beside path and renames it
// into place, so an existing file is never left truncated or half replaced.
// Returns an empty string on success, else the reason.
struct file_part {
  const uint8_t* data;
  int64_t length;
};
std::string file_save_parts(const std::string& path, const std::vector<file_part>& parts);
std::string file_save(const uint8_t* data, const std::string& path, int64_t length);
