// The per-user workspace: first start, later installs, and which directory a start works in.
#include "engine/workspace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "capture_log.h"
#include "tests/support/step_check.h"

namespace fs = std::filesystem;

namespace {

using files = std::map<std::string, std::string>;

// Parent directories come first, so a nested name such as sounds/tinkalink2.wav needs no
// preparation. Binary mode keeps the bytes as given, and the temporary stream closes at the end of
// its statement, so the file is complete on return.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A missing file reads as an empty string, just like an empty one, so a test that cares about the
// difference has to ask fs::exists.
std::string read(const fs::path& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

// Every non-hidden file below dir with its contents.
files tree(const fs::path& dir) {
  files found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    // Relative names with forward slashes match the keys of a files map, so a tree can be compared
    // with release_1 directly.
    const std::string name = entry.path().lexically_relative(dir).generic_string();
    // The dot test looks at the start of the relative path: a top-level dot name is left out, a
    // dot name inside a subfolder is listed. The manifest lies in the workspace too, so comparing
    // tree(user) with release_1 relies on this filter.
    if (entry.is_regular_file() && !name.starts_with('.')) found[name] = read(entry.path());
  }
  return found;
}

// Gives each test its own root with two sibling paths below it. Nothing exists at either path
// until ship() fills the shipped one and update() makes the user's, so a test decides what a start
// finds.
class workspace_test : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, which is why this is a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/korvu-workspace-XXXXXX";
    root = mkdtemp(pattern);
    shipped = root / "share" / "korvu";
    user = root / "home" / "korvu";
  }
  void TearDown() override { fs::remove_all(root); }

  // Overwrites and adds but never deletes, so a second call with a few entries turns the folder
  // into a newer release in which the other files stay the same.
  void ship(const files& contents) {
    for (const auto& [name, text] : contents) write(shipped / name, text);
  }
  // A fresh log per call means the returned text belongs to this run alone. A failed update is
  // recorded and the text still comes back for the test to compare.
  std::string update() {
    capture_log log;
    EXPECT_TRUE(succeeded(workspace_update(shipped, user, log.sink())));
    return log.text;
  }

  fs::path root, shipped, user;
};

// The sound has an explicit length because it holds zero bytes: 4 for RIFF, 4 zeros and 4 for WAVE
// make 12. Without the length the string would end after RIFF.
const files release_1 = {
    {"dumpcore.nut", "function dump() {}\n"},
    {"nrom.ad", "board <- { mappernum = 0 };\n"},
    {"NesCarts (2010-02-08).xml", "<database/>\n"},
    {"sounds/tinkalink2.wav", std::string("RIFF\0\0\0\0WAVE", 12)},
};

TEST_F(workspace_test, first_start_copies_every_shipped_file_in_one_log_line) {
  ship(release_1);
  write(shipped / ".hidden", "not shipped");

  const std::string log = update();

  EXPECT_EQ(tree(user), release_1);
  // tree() leaves dot names out, so the comparison above would not notice this file being copied.
  EXPECT_FALSE(fs::exists(user / ".hidden"));
  EXPECT_EQ(log, "workspace: created " + user.string() + " with 4 shipped files\n");
  EXPECT_TRUE(fs::is_regular_file(user / workspace_manifest));
  EXPECT_EQ(update(), "") << "a second start with nothing new changes nothing";
}

TEST_F(workspace_test, a_newer_install_adds_and_updates_but_keeps_what_the_user_changed_or_removed) {
  ship(release_1);
  update();
  // The edit and the removal follow the first update, so they differ from what that update put in
  // place. The second ship() then changes both files as well, which makes the user's version
  // compete with a newer one.
  write(user / "nrom.ad", "board <- { mappernum = 0, mine = true };\n");
  fs::remove(user / "NesCarts (2010-02-08).xml");
  ship({{"nrom.ad", "board <- { mappernum = 0, fixed = true };\n"},
        {"dumpcore.nut", "function dump() { fixed(); }\n"},
        {"NesCarts (2010-02-08).xml", "<database version=\"2\"/>\n"},
        {"unrom.ad", "board <- { mappernum = 2 };\n"}});

  const std::string log = update();

  // The XML file is absent although its shipped version changed: a removal by the user stands, and
  // the log has no line about it.
  const files expected = {
      {"dumpcore.nut", "function dump() { fixed(); }\n"},             // unchanged by the user: updated
      {"nrom.ad", "board <- { mappernum = 0, mine = true };\n"},     // changed by the user: kept
      {"sounds/tinkalink2.wav", release_1.at("sounds/tinkalink2.wav")},
      {"unrom.ad", "board <- { mappernum = 2 };\n"},                 // new: added
  };
  EXPECT_EQ(tree(user), expected);
  // Comparing the whole text also fixes the order of the lines and shows that the unchanged sound
  // is not mentioned.
  EXPECT_EQ(log,
            "workspace: updated dumpcore.nut\n"
            "workspace: kept your nrom.ad; the shipped version is " + (shipped / "nrom.ad").string() + "\n"
            "workspace: added unrom.ad\n");
  EXPECT_EQ(update(), "") << "the kept file is reported once per shipped version";
  EXPECT_EQ(tree(user), expected);
}

TEST_F(workspace_test, a_workspace_without_manifest_adopts_equal_files_and_keeps_different_ones) {
  ship(release_1);
  write(user / "dumpcore.nut", release_1.at("dumpcore.nut"));
  write(user / "nrom.ad", "board <- { mine = true };\n");

  const std::string log = update();

  EXPECT_EQ(read(user / "nrom.ad"), "board <- { mine = true };\n");
  EXPECT_EQ(read(user / "NesCarts (2010-02-08).xml"), release_1.at("NesCarts (2010-02-08).xml"));
  // The log also covers the files that were missing here, so it is searched for the two names of
  // interest and not compared as a whole.
  EXPECT_EQ(log.find("dumpcore.nut"), std::string::npos) << log;
  EXPECT_NE(log.find("workspace: kept your nrom.ad"), std::string::npos) << log;

  // The adopted copy counts as unchanged, so a newer shipped one replaces it.
  ship({{"dumpcore.nut", "function dump() { fixed(); }\n"}});
  // The exact match also shows that nrom.ad, still different from the shipped one, is not reported
  // a second time.
  EXPECT_EQ(update(), "workspace: updated dumpcore.nut\n");
}

TEST_F(workspace_test, a_damaged_manifest_never_lets_a_user_file_be_replaced) {
  ship(release_1);
  update();
  write(user / "nrom.ad", "board <- { mine = true };\n");
  // The last line names nrom.ad, the file that both the user and the new release change, so a
  // reader of this manifest has an entry it could wrongly act on.
  write(user / workspace_manifest, "garbage\nzz 12\n00000000 0 nrom.ad\n");
  ship({{"nrom.ad", "board <- { fixed = true };\n"}});

  // update() expects success, so a damaged manifest must not make the start fail either.
  update();

  EXPECT_EQ(read(user / "nrom.ad"), "board <- { mine = true };\n");
}

TEST_F(workspace_test, an_unwritable_workspace_is_reported) {
  ship(release_1);
  // A regular file where a parent of the workspace belongs blocks its creation even for root, whom
  // permission bits would not stop. The test calls workspace_update itself because update()
  // expects success.
  write(root / "home", "a file where the folder should be");
  capture_log log;
  EXPECT_FALSE(succeeded(workspace_update(shipped, user, log.sink())));
}

class workspace_choice : public workspace_test {
 protected:
  // The paths are read at the time of the call, so a test may reassign user beforehand. The log is
  // the caller's, since the reason for a choice is checked there.
  fs::path choose(const fs::path& current, capture_log& log) {
    return workspace_choose({current, shipped, user}, log.sink());
  }
};

TEST_F(workspace_choice, a_directory_holding_the_core_scripts_is_used_as_it_is) {
  ship(release_1);
  const fs::path here = root / "here";
  // An empty marker is enough: its presence decides, not its contents.
  write(here / workspace_marker, "");
  capture_log log;
  EXPECT_EQ(choose(here, log), here);
  EXPECT_EQ(log.text, "");
  EXPECT_FALSE(fs::exists(user));
}

TEST_F(workspace_choice, elsewhere_the_user_workspace_is_made_and_used) {
  ship(release_1);
  fs::create_directories(root / "elsewhere");
  capture_log log;
  EXPECT_EQ(choose(root / "elsewhere", log), user);
  EXPECT_EQ(tree(user), release_1);
  EXPECT_TRUE(log.has("workspace: created " + user.string())) << log.text;
}

TEST_F(workspace_choice, an_unusable_workspace_falls_back_to_the_shipped_folder) {
  ship(release_1);
  write(root / "home", "a file where the folder should be");
  capture_log log;
  // root holds no marker, so the user workspace is tried first; it cannot be made, and the shipped
  // folder is the answer.
  EXPECT_EQ(choose(root, log), shipped);
  EXPECT_TRUE(log.has("workspace: cannot use " + user.string())) << log.text;
}

TEST_F(workspace_choice, an_installed_folder_that_is_also_the_workspace_is_left_alone) {
  ship(release_1);
  user = shipped;
  capture_log log;
  EXPECT_EQ(choose(root, log), shipped);
  // A missing manifest shows that no update ran on the folder, which would otherwise have been
  // copied onto itself.
  EXPECT_FALSE(fs::exists(shipped / workspace_manifest));
}

// Sets an environment variable for one test; unset when value is null.
class scoped_env {
 public:
  scoped_env(const char* name, const char* value) : name_(name) {
    // The value is copied because a later setenv or unsetenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~scoped_env() { old_.empty() ? unsetenv(name_) : setenv(name_, old_.c_str(), 1); }

 private:
  // Kept as a pointer, so the name must outlive the object; the callers pass literals.
  const char* name_;
  std::string old_;
};

TEST(user_workspace, follows_xdg_data_home_and_ignores_a_relative_one) {
  struct row {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An absolute XDG path wins over HOME. An unset, empty or relative one falls back to
  // .local/share below HOME, and with neither variable the result is an empty path.
  for (const row& r : {row{"/data", "/home/u", "/data/korvu"}, row{nullptr, "/home/u", "/home/u/.local/share/korvu"},
                       row{"", "/home/u", "/home/u/.local/share/korvu"},
                       row{"relative", "/home/u", "/home/u/.local/share/korvu"}, row{nullptr, nullptr, ""}}) {
    // Both guards end with the loop body, so each row starts from the environment the test was run
    // in.
    scoped_env xdg("XDG_DATA_HOME", r.xdg);
    scoped_env home("HOME", r.home);
    EXPECT_EQ(user_workspace_dir(), fs::path(r.expected)) << (r.xdg ? r.xdg : "(unset)");
  }
}

TEST(shipped_data, is_the_build_data_folder_beside_a_build) {
  if (!fs::is_regular_file(fs::path(KORVU_DATA_DIR) / workspace_marker)) GTEST_SKIP() << "no core scripts yet";
  EXPECT_EQ(shipped_data_dir(), fs::path(KORVU_DATA_DIR));
}

}  // namespace
