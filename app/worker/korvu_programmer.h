// The worker of the program page: runs one flash programming job, then, back
// on the GUI thread, plays the sound its outcome earns (a failed compare or
// script error in the real run fails like a reader error), writes a raised
// reader error and gives the page back.
#pragma once

#include "app/worker/job_thread.h"
#include "flash/flash_records.h"

class korvu_programmer : public job_thread {
 public:
  // The request's sinks must belong to channel.
  korvu_programmer(const closing_targets& targets, const program_request& request,
                   std::shared_ptr<job_channel> channel);

 private:
  std::function<void()> job() override;

  program_request request;
};
