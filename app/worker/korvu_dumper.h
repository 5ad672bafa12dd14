// The worker of the dump page (and of the work-RAM page): runs one dump or
// work-RAM job, then, back on the GUI thread, plays the honest sound, writes
// a raised reader error, names the cartridge and gives the page back.
#pragma once

#include "app/worker/job_thread.h"
#include "engine/records.h"

struct cart_database;
struct dat_file;

class korvu_dumper : public job_thread {
 public:
  // database: null for work-RAM jobs; dat: null without one. The request's sinks must belong to channel.
  korvu_dumper(const closing_targets& targets, const cart_database* database, const dump_request& request,
               std::shared_ptr<job_channel> channel, const dat_file* dat = nullptr);

 private:
  std::function<void()> job() override;

  const cart_database* database;
  const dat_file* dat;
  dump_request request;
};

// The job a request's mode names: 0 dump, 1 and 2 the work-RAM jobs; anything
// else runs nothing. True when the real run was made.
bool dumper_job_run(dump_request& request);
