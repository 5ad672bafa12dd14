#include "image/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(FileIo, SaveReplacesWholeAndLeavesNoTemporary) {
  const fs::path dir = fs::temp_directory_path() / ("korvu-fileio-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string target = (dir / "a.sav").string();
  const std::vector<uint8_t> longer(100, 7), shorter = {1, 2};
  ASSERT_EQ(file_save(longer.data(), target, 100), "");
  ASSERT_EQ(file_save(shorter.data(), target, 2), "");
  EXPECT_EQ(file_load(target), shorter);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  uint8_t buffer[4] = {9, 9, 9, 9};
  EXPECT_EQ(file_load_into(buffer, target, 4), 0);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{1, 2, 9, 9}));
  EXPECT_EQ(file_load_into(buffer, (dir / "none").string(), 4), 1);
  EXPECT_NE(file_save(shorter.data(), (dir / "no" / "x").string(), 2), "");
  fs::remove_all(dir);
}

}  // namespace
