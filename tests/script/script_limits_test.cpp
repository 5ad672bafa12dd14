// Board scripts are user code: whatever they do, the job ends with a message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "capture_log.h"
#include "script/script_host.h"

namespace {

namespace fs = std::filesystem;

struct hostile : ::testing::Test {
  capture_log log;
  log_sink sink = log.sink();
  std::atomic<bool> cancel{false};
  job_control control;
  fs::path file = fs::temp_directory_path() / ("korvu-script-" + std::to_string(::getpid()) + ".nut");

  hostile() { control.cancel = &cancel; }
  ~hostile() override { fs::remove(file); }

  // Loads the text as a script and calls its `main`; false when either failed.
  bool run(const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
    script_vm vm(&sink, &control);
    if (!script_load(vm, file.string())) return false;
    int job = 0;
    return script_call(vm, _SC("main"), &job, "board.ad", {});
  }
};

TEST_F(hostile, scripts_that_crashed_or_exhausted_the_program_fail_with_a_message) {
  const SQUnsignedInteger before = sq_memoryinuse();
  struct {
    std::string script;
    const char* message;
  } cases[] = {
      // Assignments to expressions crashed the compiler.
      {"p%0=t", "syntax error: can't assign expression\n  in "},
      {"function main(d, s) {\n  board.mappernum + 1 = 2;\n}", " line 2 column "},
      {"function main(d, s) { local p = 1; p++ = 2; }", "can't assign expression"},
      {"function main(d, s) { a || b = 1; }", "can't assign expression"},
      // A free variable of the enclosing function as an operand.
      {"local b = 1; local w = function(n) { return n * b = 1 };", "can't assign expression"},
      {"local b = 1; local w = function(n) { return -b = 1 };", "can't assign expression"},
      {"function f(b) { local w = function(n) { return n * b += 1 }; }", "can't assign expression"},
      // Syntax errors that leaked what the compiler held.
      {"function main(d, s) {\n  for (local i = 0; i < 3; i++) { x = ; }\n}", "syntax error: expression expected"},
      {"function main(d, s) { local name\x01 }", "syntax error: "},
      // Sizes that took all memory or crashed the VM at once.
      {"function main(d, s) { local a = array(0x7fffffff); }", "script error: out of memory\n"},
      {"function main(d, s) { [].resize(0x7fffffffffffffff); }", "script error: out of memory\n"},
      {"function main(d, s) { local t = \"x\"; while (true) t += t; }", "script error: out of memory\n"},
      {"function main(d, s) { local a = []; for (;;) a.append(a.len()); }", "script error: out of memory\n"},
      // Recursion: of script calls, of metamethods (C stack), of script threads (C stack).
      {"function f(n) { return f(n + 1) + 1; }\nfunction main(d, s) { f(0); }", "script error: call stack overflow\n"},
      {"class A { function _get(k) { return this[k]; } }\nfunction main(d, s) { A().x; }", "stack overflow"},
      {"function f() { newthread(f).call(); }\nfunction main(d, s) { f(); }", "stack overflow"},
      // Nesting that overflowed the C stack.
      {"x <- " + std::string(50000, '(') + "1" + std::string(50000, ')') + ";", "syntax error: nested too deeply"},
      {"function main(d, s) { local a = []; for (local i = 0; i < 1000000; i++) a = [a]; collectgarbage(); }",
       "script error: the index 'collectgarbage' does not exist"},
      // Errors that printed nothing.
      {"function main(d, s) { throw null; }", "script error: the script threw null"},
      {"function main(d, s) { seterrorhandler(function(e) {}); throw \"quiet\"; }", "script error: quiet\n"},
      {"function main(d, s) { dofile(\"/no/such/board.ad\"); }", "cannot open the file /no/such/board.ad"},
  };
  for (const auto& c : cases) {
    log.text.clear();
    EXPECT_FALSE(run(c.script)) << c.script;
    EXPECT_TRUE(log.has(c.message)) << c.script << "\n" << log.text;
  }
  // Every VM was closed: what the scripts took was given back, compile errors included.
  EXPECT_EQ(sq_memoryinuse(), before);
}

TEST_F(hostile, compiled_closures_are_not_run) {
  // The VM runs bytecode unchecked: a crafted file could write anywhere.
  const fs::path compiled = file.string() + ".cnut";
  std::ofstream(compiled, std::ios::binary) << "\xfa\xfa\x52\x49\x51\x53";
  EXPECT_FALSE(run("function main(d, s) { dofile(\"" + compiled.string() + "\"); }"));
  EXPECT_TRUE(log.has("script error: compiled scripts are not accepted")) << log.text;
  fs::remove(compiled);
}

TEST_F(hostile, error_says_what_and_where_before_the_calls) {
  EXPECT_FALSE(run("function check(v) {\n  if (v > 1) throw \"too big: \" + v;\n}\n"
                   "function main(d, s) {\n  check(2);\n}\n"));
  const std::string where = file.string();
  EXPECT_EQ(log.text, "script error: too big: 2\n  in " + where + " line 2 (check)\n  called from " + where +
                          " line 5 (main)\n");
  EXPECT_FALSE(log.has("USERPOINTER"));
}

TEST_F(hostile, cancel_stops_every_loop_within_milliseconds) {
  const char* loops[] = {
      "function main(d, s) { while (true) {} }",
      "function main(d, s) { for (;;); }",
      "function main(d, s) { do {} while (true); }",
      "function main(d, s) { for (local i = 0; ; i++) {} }",
      "function main(d, s) { while (true) try { while (true) {} } catch (e) {} }",
      "function f() { return f(); }\nfunction main(d, s) { f(); }",
      "function main(d, s) { foreach (x in (function() { while (true) yield 1; })()) {} }",
      "function main(d, s) { newthread(function() { while (true) {} }).call(); }",
      "function main(d, s) { seterrorhandler(function(e) { while (true) {} }); for (;;) try { throw 1; } catch (e) {} }",
      "function main(d, s) { [3, 1, 2].sort(function(a, b) { while (true) {} }); }",
  };
  for (const char* loop : loops) {
    cancel = false;
    log.text.clear();
    std::atomic<bool> done{false};
    bool result = true;
    std::thread runner([&] {
      result = run(loop);
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done) << loop;
    const auto asked = std::chrono::steady_clock::now();
    cancel = true;
    while (!done && std::chrono::steady_clock::now() - asked < std::chrono::seconds(2))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto took = std::chrono::steady_clock::now() - asked;
    if (!done) {
      runner.detach();  // a loop that goes on cannot be joined
      FAIL() << "still running: " << loop;
    }
    runner.join();
    EXPECT_FALSE(result) << loop;
    EXPECT_LT(took, std::chrono::milliseconds(100)) << loop;
    // The job reports a cancel itself: no script error dump.
    EXPECT_EQ(log.text, "") << loop;
  }
}

}  // namespace
