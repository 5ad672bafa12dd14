#include "image/file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/read_only_folder.h"
#include "tests/support/step_check.h"

// The process-wide umask is shared by every thread: a save must never change it,
// not even for a moment. Every call of the test binary passes through here.
namespace {
int umask_calls = 0;
}
extern "C" mode_t umask(mode_t mask) {
  umask_calls++;
  return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace {

namespace fs = std::filesystem;

struct file_saving : ::testing::Test {
  const fs::path dir = fs::temp_directory_path() / ("korvu-fileio-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  size_t entries(const fs::path& folder) const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
  static fs::perms mode(const std::string& file) { return fs::status(file).permissions(); }
};

TEST_F(file_saving, save_replaces_whole_and_leaves_no_temporary) {
  const std::string target = path("a.sav");
  const std::vector<uint8_t> longer(100, 7), shorter = {1, 2};
  ASSERT_TRUE(succeeded(file_save(longer.data(), target, 100)));
  ASSERT_TRUE(succeeded(file_save(shorter.data(), target, 2)));
  EXPECT_EQ(file_load(target), shorter);
  EXPECT_EQ(entries(dir), 1u);

  uint8_t buffer[4] = {9, 9, 9, 9};
  EXPECT_TRUE(file_load_into(buffer, target, 4));
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{1, 2, 9, 9}));
  EXPECT_FALSE(file_load_into(buffer, path("none"), 4));
  EXPECT_FALSE(succeeded(file_save(shorter.data(), path("no/x"), 2)));
}

TEST_F(file_saving, modes_come_from_the_umask_or_the_replaced_file_and_the_umask_stays) {
  const mode_t before = static_cast<mode_t>(::syscall(SYS_umask, 027));
  umask_calls = 0;
  const std::vector<uint8_t> data = {1, 2, 3};
  ASSERT_TRUE(succeeded(file_save(data.data(), path("new.sav"), 3)));
  EXPECT_EQ(mode(path("new.sav")), fs::perms(0640));

  fs::permissions(path("new.sav"), fs::perms(0604));
  ASSERT_TRUE(succeeded(file_save(data.data(), path("new.sav"), 3)));
  EXPECT_EQ(mode(path("new.sav")), fs::perms(0604));
  EXPECT_EQ(umask_calls, 0) << "a save changed the process-wide umask";
  ::syscall(SYS_umask, before);
}

TEST_F(file_saving, a_link_stays_and_its_target_gets_the_contents) {
  fs::create_directories(dir / "saves");
  fs::create_directories(dir / "links");
  const std::vector<uint8_t> old_data = {1}, new_data = {2, 3};
  ASSERT_TRUE(succeeded(file_save(old_data.data(), path("saves/game.sav"), 1)));
  fs::create_symlink("../saves/game.sav", dir / "links" / "game.sav");  // relative, as users make them
  fs::create_symlink("game.sav", dir / "links" / "second.sav");         // a link to the link
  fs::create_symlink("../saves/new.sav", dir / "links" / "dangling.sav");

  for (const char* link : {"links/game.sav", "links/second.sav"}) {
    SCOPED_TRACE(link);
    ASSERT_TRUE(succeeded(file_save(new_data.data(), path(link), 2)));
    EXPECT_TRUE(fs::is_symlink(path(link)));
    EXPECT_EQ(file_load(path("saves/game.sav")), new_data);
  }
  ASSERT_TRUE(succeeded(file_save(new_data.data(), path("links/dangling.sav"), 2)));
  EXPECT_TRUE(fs::is_symlink(path("links/dangling.sav")));
  EXPECT_EQ(file_load(path("saves/new.sav")), new_data);
  EXPECT_EQ(entries(dir / "saves"), 2u);
  EXPECT_EQ(entries(dir / "links"), 3u);

  fs::create_symlink("loop.sav", dir / "loop.sav");
  EXPECT_FALSE(succeeded(file_save(new_data.data(), path("loop.sav"), 2)));
}

TEST_F(file_saving, a_target_that_is_no_regular_file_is_refused_and_stays) {
  fs::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  std::vector<std::string> targets = {"folder", "fifo"};
  if (::geteuid() == 0 && ::mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) targets.push_back("null");
  const std::vector<uint8_t> data = {1, 2, 3};
  for (const std::string& name : targets) {
    SCOPED_TRACE(name);
    const fs::file_type type = fs::symlink_status(path(name)).type();
    EXPECT_EQ(failure_text(file_save_problem(path(name))), path(name) + " is not a regular file");
    EXPECT_FALSE(succeeded(file_save(data.data(), path(name), 3)));
    EXPECT_EQ(fs::symlink_status(path(name)).type(), type);
  }
  EXPECT_EQ(entries(dir), targets.size());
}

TEST_F(file_saving, job_output_never_replaces_a_script) {
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {
      {"nrom.ad", ": a job's output never replaces a board script"},
      {"mmc1.ae", ": a job's output never replaces a board script"},
      {"flash.af", ": a job's output never replaces a board script"},
      {"flash.ag", ": a job's output never replaces a board script"},
      {"dumpcore.nut", ": a job's output never replaces a core script"},
      {"game.nes", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_text(job_output_problem(path(c.name))), *c.problem ? path(c.name) + c.problem : "") << c.name;
  }
  fs::create_symlink("nrom.ad", dir / "game.nes");  // named as an image, pointing at a script
  EXPECT_EQ(failure_text(job_output_problem(path("game.nes"))), path("nrom.ad") + cases[0].problem);
  EXPECT_EQ(failure_text(job_output_problem("")), "no file name given");
}

TEST_F(file_saving, a_folder_that_takes_no_file_is_found_before_writing) {
  EXPECT_EQ(failure_text(file_save_problem(path("none/x.nes"))).rfind("cannot write into " + path("none") + ": ", 0),
            0u);
  const read_only_folder locked(dir / "locked");
  if (!locked.made) GTEST_SKIP() << "no read-only folder can be made here";
  const std::string reason = locked.mounted ? "Read-only file system" : "Permission denied";
  EXPECT_EQ(failure_text(file_save_problem(path("locked/x.nes"))),
            "cannot write into " + path("locked") + ": " + reason);
}

// A save killed while it writes leaves the old file and nothing else.
TEST_F(file_saving, a_killed_save_leaves_no_temporary) {
  const std::vector<uint8_t> old_data = {1, 2, 3};
  ASSERT_TRUE(succeeded(file_save(old_data.data(), path("game.nes"), 3)));
  const std::vector<uint8_t> block(1 << 20, 0x5a);
  const std::vector<file_part> parts(256, file_part{block.data(), static_cast<int64_t>(block.size())});
  for (const char* target : {"game.nes", "new.nes"}) {
    SCOPED_TRACE(target);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      (void)file_save_parts(path(target), parts);  // killed while it writes
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status)) GTEST_SKIP() << "the save ended before the kill";
    EXPECT_EQ(entries(dir), 1u);
    EXPECT_EQ(file_load(path("game.nes")), old_data);
  }
}

// A save killed between naming its contents and the rename leaves a temporary;
// the next save of that file removes it, and nothing of a live save or the user's.
TEST_F(file_saving, the_next_save_removes_what_a_killed_one_left) {
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::vector<uint8_t> data = {1, 2, 3};
  const std::string stale = "a.sav.korvu-" + std::to_string(gone) + ".Ab3dE9";
  const std::vector<std::string> kept = {
      "a.sav.korvu-" + std::to_string(::getppid()) + ".Ab3dE9",  // its save may still be under way
      "a.sav.korvu-" + std::to_string(gone) + ".notes",          // not a name a save makes
      "b.sav.korvu-" + std::to_string(gone) + ".Ab3dE9",         // another file's
      "a.sav.korvu-backup"};
  for (const std::string& name : kept) std::ofstream(path(name)) << "x";
  std::ofstream(path(stale)) << "x";
  ASSERT_TRUE(succeeded(file_save(data.data(), path("a.sav"), 3)));
  ASSERT_TRUE(succeeded(file_save(data.data(), path("a.sav"), 3)));  // replaces: the temporary path
  EXPECT_FALSE(fs::exists(path(stale)));
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(path(name))) << name;
  EXPECT_EQ(file_load(path("a.sav")), data);
}

}  // namespace
