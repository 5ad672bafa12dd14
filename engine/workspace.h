// Where korvu works: the directory whose scripts, sounds and "korvu.cfg" a start uses,
// and the per-user copy of the shipped data folder.
#pragma once

#include <filesystem>
#include <string>

#include "base/job_error.h"
#include "engine/records.h"

// A directory holding this file is a ready working directory.
inline constexpr char workspace_marker[] = "dumpcore.nut";

// Inside a workspace: size and CRC-32 of the shipped version of every file copied
// there. A workspace file that matches neither it nor the shipped file was changed
// by the user and is never replaced.
inline constexpr char workspace_manifest[] = ".korvu-shipped";

// The shipped data folder: <prefix>/share/korvu beside the running executable's
// bin/, else the data folder of the build; empty when neither holds the core scripts.
std::filesystem::path shipped_data_dir();

// $XDG_DATA_HOME/korvu, else $HOME/.local/share/korvu; empty when neither
// variable holds an absolute path.
std::filesystem::path user_workspace_dir();

// Brings workspace up to date with shipped, creating it when needed: copies the
// shipped files it has never had and replaces the unchanged ones that the shipped
// folder now has in a newer version. Files the user changed or deleted stay as they
// are. Writes one log line per change, or one for a new workspace. A failure
// carries the first reason something could not be written.
[[nodiscard]] step_result workspace_update(const std::filesystem::path& shipped, const std::filesystem::path& workspace,
                             const log_sink& log);

struct workspace_places {
  std::filesystem::path current;  // the directory the program was started in
  std::filesystem::path shipped;  // shipped_data_dir()
  std::filesystem::path user;     // user_workspace_dir()
};

// The directory a start works in: current when it holds the core scripts, else
// the user's workspace brought up to date. When the workspace cannot be made,
// the shipped folder (or current, without one), said in the log.
std::filesystem::path workspace_choose(const workspace_places& places, const log_sink& log);

// The same with this process's places.
std::filesystem::path workspace_choose(const log_sink& log);

// Chooses the working directory and changes into it: the one call a front end
// makes at start, before it reads "korvu.cfg" or lists scripts.
void workspace_enter(const log_sink& log);
