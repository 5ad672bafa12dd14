// The order in which every job takes its steps, and what ends it early.
#include "engine/job_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_log.h"
#include "fake_reader.h"

namespace {

// The fake reader's steps, with the job's own among them.
std::vector<std::string>& steps() { return fake_reader_cartridge().steps; }

struct probe_bus {
  const bus_ops* bus = nullptr;
};

// A job that records its own steps beside the reader's.
struct probe_request : job_context {
  probe_request() : job_context("") {}
  probe_bus cpu;
  probe_bus ppu;
  bool test_passes = true;
  bool real_succeeds = true;
  bool cancel_in_test_run = false;
  std::atomic<bool> cancel{false};
};

bool probe_test_run(probe_request& request) {
  steps().push_back("test run");
  if (request.cancel_in_test_run) request.cancel = true;
  return request.test_passes;
}

bool probe_real_run(probe_request& request) {
  steps().push_back("real run");
  return request.real_succeeds;
}

constexpr job_procedure<probe_request> dump_like = {probe_test_run, probe_real_run, true, false};
constexpr job_procedure<probe_request> flash_like = {probe_test_run, probe_real_run, false, true};

TEST(job_run, takes_the_steps_of_its_kind_in_order_and_ends_where_one_fails) {
  using list = std::vector<std::string>;
  const list connection = {"cpu read", "cpu read", "cpu read", "cpu read",
                           "ppu read", "ppu read", "ppu read", "ppu read"};
  const auto joined = [](std::initializer_list<list> parts) {
    list all;
    for (const list& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  struct {
    const char* name;
    const job_procedure<probe_request>& procedure;
    bool test_passes, real_succeeds, cancel_in_test_run;
    list expected;
    bool made;
    run_outcome outcome;
  } cases[] = {
      {"dump", dump_like, true, true, false,
       joined({{"test run", "open", "init"}, connection, {"real run", "close"}}), true, run_outcome::succeeded},
      {"flash", flash_like, true, true, false, joined({{"open"}, connection, {"test run", "real run", "close"}}),
       true, run_outcome::succeeded},
      {"dump, test run fails", dump_like, false, true, false, {"test run"}, false, run_outcome::not_run},
      {"flash, test run fails", flash_like, false, true, false, joined({{"open"}, connection, {"test run", "close"}}),
       false, run_outcome::not_run},
      {"dump, real run fails", dump_like, true, false, false,
       joined({{"test run", "open", "init"}, connection, {"real run", "close"}}), true, run_outcome::failed},
      {"dump, cancelled in the test run", dump_like, true, true, true, {"test run"}, false, run_outcome::not_run},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake_reader_reset();
    capture_log log;
    probe_request request;
    request.log = log.sink();
    request.control.cancel = &request.cancel;
    job_use_reader(request, &reader_fake);
    request.test_passes = c.test_passes;
    request.real_succeeds = c.real_succeeds;
    request.cancel_in_test_run = c.cancel_in_test_run;
    EXPECT_EQ(job_run(request, c.procedure), c.made);
    EXPECT_EQ(steps(), c.expected);
    EXPECT_EQ(request.real_run, c.outcome);
    EXPECT_EQ(request.reader, nullptr);
  }
}

}  // namespace
