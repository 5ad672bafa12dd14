#include "image/cart_database.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "capture_log.h"

namespace {

const char* const sample = R"(<?xml version="1.0" encoding="UTF-8"?>
<database>
  <!-- a comment between games -->
  <game name="Plain Game" region="Japan" catalog="ABC-01">
    <cartridge crc="1A2B3C4D" revision="1"/>
    <cartridge crc="0badf00d"/>
  </game>
  <game name="Shown Not" altname="Alt Name" region="USA" catalog="NES-XY">
    <cartridge crc="DEADBEEF" revision="A"/>
  </game>
  <game name="First Holder" region="Europe" catalog="E1">
    <cartridge crc="CAFEBABE"/>
  </game>
  <game name="Later Holder" region="Europe" catalog="E2">
    <cartridge crc="cafebabe" revision="2"/>
  </game>
  <game>
    <cartridge crc="00000001"/>
    <cartridge crc="0x00000002"/>
    <cartridge crc="-3"/>
    <cartridge crc=" 4"/>
    <cartridge crc="123456789"/>
    <cartridge crc=""/>
    <cartridge/>
  </game>
</database>
)";

class cart_database_test : public ::testing::Test {
 protected:
  std::string path = ::testing::TempDir() + "cart_database_test.xml";

  std::unique_ptr<cart_database> load(const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    auto database = cart_database_load(path);
    cart_database_index(*database);
    return database;
  }
  std::string lookup(const cart_database& database, uint32_t crc) {
    capture_log log;
    cart_database_lookup(database, crc, log.sink());
    return log.text;
  }
  void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(cart_database_test, lookup_writes_two_lines_per_hit) {
  const auto database = load(sample);
  const struct {
    uint32_t crc;
    const char* expected;
  } cases[] = {
      {0x1a2b3c4d, "name:Plain Game\nregion:Japan catalog:ABC-01 revision:1\n"},
      {0x0badf00d, "name:Plain Game\nregion:Japan catalog:ABC-01 revision:(none)\n"},  // hex case ignored
      {0xdeadbeef, "name:Alt Name\nregion:USA catalog:NES-XY revision:A\n"},          // altname wins
      {0xcafebabe, "name:Later Holder\nregion:Europe catalog:E2 revision:2\n"},        // later duplicate wins
      {0x00000001, "name:*error*\nregion:*error* catalog:*error* revision:(none)\n"},
      {0x12345678, ""},
      {0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(lookup(*database, c.crc), c.expected) << std::hex << c.crc;
}

TEST_F(cart_database_test, only_whole_hexadecimal_crcs_are_indexed) {
  const auto database = load(sample);
  for (const uint32_t crc : {2u, 3u, 0xfffffffdu, 4u, 0x23456789u, 0x12345678u}) {
    EXPECT_EQ(lookup(*database, crc), "") << std::hex << crc;
  }
  EXPECT_EQ(database->index.size(), 5u);
}

TEST_F(cart_database_test, unusable_files_give_an_empty_index) {
  for (const char* text : {"", "<database><game name=\"x\"><cartridge crc=\"1\"", "<database/>",
                           "not xml at all"}) {
    const auto database = load(text);
    EXPECT_FALSE(cart_database_index(*database)) << text;
    EXPECT_TRUE(database->index.empty()) << text;
    EXPECT_EQ(lookup(*database, 1), "") << text;
  }
  EXPECT_TRUE(cart_database_load(path + ".missing")->index.empty());
}

TEST_F(cart_database_test, empty_database_names_nothing) {
  const auto database = cart_database_empty();
  EXPECT_FALSE(cart_database_index(*database));
  EXPECT_EQ(lookup(*database, 0), "");
}

TEST_F(cart_database_test, names_keep_their_utf8_text) {
  const auto database = load(R"(<d><g name="Ōkami – 大神" region="Japan" catalog="C"><c crc="ff"/></g></d>)");
  EXPECT_EQ(lookup(*database, 0xff), "name:Ōkami – 大神\nregion:Japan catalog:C revision:(none)\n");
}

}  // namespace
