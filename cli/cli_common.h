// What the command-line jobs share: the reader choice and where scripts are found.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "cli/cli_usb.h"
#include "engine/records.h"
#include "reader/reader_ops.h"

struct cli_reader_choice {
  std::string name = "usb";
  cli_usb_choice usb;
};

// Adds --reader (and the options that belong to it) to a job's command.
void cli_add_reader_options(CLI::App& command, cli_reader_choice& choice);
// The reader table the choice names, set up for this process; null with a message on stderr.
const reader_ops* cli_reader_open_table(const cli_reader_choice& choice);

// Where scripts are found: the current directory when it holds the core scripts,
// else the user's workspace, made or brought up to date on first use.
const std::filesystem::path& cli_workspace();
// A core script from the workspace when it is there, else from the shipped data folder.
std::string cli_core_script(const std::string& name);
// A board script from the caller's directory, else from the workspace, made
// absolute; empty when neither has it.
std::string cli_script(const std::string& path);
// A path from the caller's directory, made absolute; empty when the file does not exist.
std::string cli_existing_file(const std::string& path);

// Whether a job may write its output to path, checked before the reader is
// opened so that a long read is not made for nothing; the reason on stderr when not.
bool cli_output_allowed(const std::string& path);

// A job's request as the pages fill it: the reader's table and buses, the
// board and core scripts, the image path and the command line's log. The
// gauges and the options are the caller's.
std::unique_ptr<dump_request> cli_request(job_kind kind, const reader_ops* ops, const std::string& board,
                                          const std::string& image_path);
// Runs a job; a raised reader error goes to the log. True only when the real
// run was made and succeeded.
bool cli_job_succeeded(bool (*job)(dump_request&), dump_request& request);

// A subcommand and what runs it once the command line is parsed.
struct cli_command {
  CLI::App* command;
  std::function<int()> run;
};

// Exit statuses of every job.
constexpr int exit_done = 0;
constexpr int exit_failed = 1;
constexpr int exit_usage = 2;
