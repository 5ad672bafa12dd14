#include "script/script_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "capture_log.h"

namespace {

const std::string fixtures = KORVU_TEST_DIR "/script/fixtures/";

SQInteger two(HSQUIRRELVM vm, int&) {
  SQInteger a = 0;
  SQInteger b = 0;
  return script_int_args(vm, {&a, &b});
}

SQInteger check(HSQUIRRELVM vm, int&) {
  SQInteger value = 0;
  if (SQ_FAILED(script_int_args(vm, {&value}))) return SQ_ERROR;
  return script_range_check(vm, _SC("address"), value, {0x4000, 0x10000});
}

SQInteger fail_reader(HSQUIRRELVM, int&) { throw job_error("usb transfer failed"); }

// Each run calls its own function: the job counts which ran.
SQInteger count_test(HSQUIRRELVM, int& job) {
  job += 1;
  return 0;
}
SQInteger count_real(HSQUIRRELVM, int& job) {
  job += 100;
  return 0;
}

const job_native<int> natives[] = {
    {_SC("two"), exactly(2), two, two},
    {_SC("check"), exactly(1), check, check},
    {_SC("fail_reader"), exactly(0), fail_reader, fail_reader},
    {_SC("count"), {0, 1}, count_test, count_real},
};

struct host : ::testing::Test {
  capture_log log;
  log_sink sink = log.sink();
  job_control control;

  int job = 0;

  bool run(const char* entry, std::vector<SQInteger> integers = {}, script_run which = script_run::test) {
    script_vm vm(&sink, &control);
    script_register_natives(vm, natives, which);
    if (!script_load(vm, fixtures + "host.nut")) return false;
    return script_call(vm, entry, &job, "board.ad", integers);
  }
};

TEST_F(host, argument_helpers_raise_their_messages) {
  struct {
    const char* entry;
    bool passes;
    const char* message;
  } cases[] = {
      {"take_two", true, ""},
      {"take_one", false, "argument number error"},
      {"take_three", false, "argument number error"},
      {"take_float", false, "argument type error"},
      {"no_job", false, "1st argument must be d (userpointer)"},
  };
  for (const auto& c : cases) {
    log.text.clear();
    EXPECT_EQ(run(c.entry), c.passes) << c.entry;
    EXPECT_TRUE(log.has(c.message)) << c.entry << ": " << log.text;
  }
}

TEST_F(host, each_run_calls_its_own_function_after_one_count_check) {
  EXPECT_TRUE(run("count_both", {}, script_run::test));
  EXPECT_EQ(job, 2);
  EXPECT_TRUE(run("count_both", {}, script_run::real));
  EXPECT_EQ(job, 202);
  EXPECT_FALSE(run("count_too_many", {}, script_run::real));
  EXPECT_TRUE(log.has("argument number error")) << log.text;
  EXPECT_EQ(job, 202);
}

TEST_F(host, range_check_accepts_both_ends) {
  EXPECT_TRUE(run("ranged", {0x4000}));
  EXPECT_TRUE(run("ranged", {0x10000}));
  EXPECT_FALSE(run("ranged", {0x3fff}));
  EXPECT_TRUE(log.has("address range must be 0x004000 to 0x010000")) << log.text;
  EXPECT_TRUE(log.has("script logical error"));
  // Script integers are 64-bit; a value that only wraps into range must not pass.
  log.text.clear();
  EXPECT_FALSE(run("ranged", {0x100004000LL}));
}

TEST_F(host, entry_gets_path_and_integers) {
  EXPECT_TRUE(run("echo_args", {-1, 11, 4}));
  EXPECT_EQ(log.text, "board.ad -1 11 4\n");
}

TEST_F(host, missing_entry_fails_silently) {
  EXPECT_FALSE(run("no_such_entry"));
  EXPECT_EQ(log.text, "");
}

TEST_F(host, compile_error_names_file_line_and_column) {
  script_vm vm(&sink);
  EXPECT_FALSE(script_load(vm, fixtures + "broken.nut"));
  EXPECT_TRUE(log.has("syntax error: expression expected\n  in ")) << log.text;
  EXPECT_TRUE(log.has("broken.nut line 3 column ")) << log.text;
}

TEST_F(host, without_sink_output_goes_to_stdout) {
  testing::internal::CaptureStdout();
  {
    script_vm vm(nullptr);
    ASSERT_TRUE(script_load(vm, fixtures + "host.nut"));
    int job = 0;
    EXPECT_TRUE(script_call(vm, "say", &job, "", {}));
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello from the script\n");
}

TEST_F(host, reader_error_cannot_be_swallowed_and_is_not_dumped) {
  EXPECT_FALSE(run("swallow"));
  ASSERT_TRUE(control.pending_error.has_value());
  EXPECT_STREQ(control.pending_error->what(), "usb transfer failed");
  // The script's catch saw it, but the next native refused at once.
  EXPECT_TRUE(log.has("caught: usb transfer failed")) << log.text;
  EXPECT_FALSE(log.has("AN ERROR HAS OCCURRED")) << log.text;
  EXPECT_FALSE(log.has("CALLSTACK")) << log.text;
}

TEST_F(host, cancel_stops_a_loop_that_calls_no_native) {
  std::atomic<bool> cancel{false};
  control.cancel = &cancel;
  std::atomic<bool> done{false};
  bool result = true;
  std::thread runner([&] {
    result = run("spin");
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done);
  cancel = true;
  for (int i = 0; i < 200 && !done; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(done);
  if (!done) runner.detach();
  else runner.join();
  EXPECT_FALSE(result);
}

TEST(script_banner, names_the_library) {
  capture_log log;
  script_banner(log.sink());
  EXPECT_EQ(log.text.rfind("Squirrel 3.1 stable ", 0), 0u);
  EXPECT_EQ(log.text.back(), '\n');
}

}  // namespace
