// Whole-file helpers for images and RAM images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/job_error.h"

// The whole file; empty when it cannot be opened or is empty.
std::vector<uint8_t> file_load(const std::string& path);

// Reads up to length bytes from the start of the file; false when the file
// cannot be opened (a shorter file leaves the rest unchanged).
bool file_load_into(uint8_t* buffer, const std::string& path, int64_t length);

// Writes the parts in order and puts them in place of path at once, so an
// existing file is never left truncated or half replaced. A symbolic link
// stays and its target gets the contents; a replaced file keeps its
// permission bits, a new one gets 0666 less the umask. The contents wait in a
// file with no name where the file system allows it and get a temporary name
// beside path only for the rename onto it. A named temporary is removed on
// SIGINT and SIGTERM; one that a killed process left is removed by the next
// save of the same path.
// A failure comes with its reason.
struct file_part {
  const uint8_t* data;
  int64_t length;
};
[[nodiscard]] step_result file_save_parts(const std::string& path, const std::vector<file_part>& parts);
[[nodiscard]] step_result file_save(const uint8_t* data, const std::string& path, int64_t length);

// Why file_save could not write path, found before a long job: no name, an
// existing target that is not a regular file, or a folder that takes no new
// file.
[[nodiscard]] step_result file_save_problem(const std::string& path);

// Why a job's output may not go to path: a board or core script is never
// replaced (nor is a file made that would be listed as one), and the checks
// of file_save_problem.
[[nodiscard]] step_result job_output_problem(const std::string& path);
