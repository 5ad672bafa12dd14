#include "app/worker/korvu_programmer.h"

#include "flash/flash_job.h"

korvu_programmer::korvu_programmer(const closing_targets& targets, const program_request& request,
                                   std::shared_ptr<job_channel> channel)
    : job_thread(targets, std::move(channel)), request(request) {
  this->request.control.cancel = &this->channel().cancel;
}

std::function<void()> korvu_programmer::job() {
  const job_outcome outcome = job_outcome_of([this] { return flash_program_job(request); }, request.real_run);
  return closing(outcome);
}
