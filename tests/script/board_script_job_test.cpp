// Hostile board scripts through the dump job: each fails with its message,
// before the reader opens, and leaves no image.
#include <filesystem>
#include <fstream>

#include "tests/engine/dump_fixture.h"

namespace {

struct board_script : dump_fixture {
  void script(const std::string& text) {
    request.script_path = (dir / "board.ad").string();
    std::ofstream(request.script_path, std::ios::binary) << text;
  }
};

const char* const nrom_board =
    "board <- { mappernum = 0, cpu_rom = { size_base = 0x4000, banksize = 0x4000 },\n"
    "  ppu_rom = { size_base = 0x2000, banksize = 0x2000 } };\n"
    "function ppu_dump(d, pagesize, banksize) { ppu_read(d, 0, 0x2000); }\n";

TEST_F(board_script, fails_with_its_message_before_the_reader_opens) {
  const std::string dump_with = std::string(nrom_board) + "function cpu_dump(d, pagesize, banksize) {\n";
  struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "board.ad defines no board (a table named board)"},
      {"// only a comment\n", "defines no board"},
      // The bus has 64 KiB: a longer block took gigabytes.
      {dump_with + "  cpu_read_block(d, 0x8000, 0x40000000);\n}", "script error: length error\n"},
      {dump_with + "  cpu_read_block(d, 0x8000, 0x8001);\n}", "address range must be 0x000000 to 0x007fff"},
      {dump_with + "  cpu_read_block(d, -1, 1);\n}", "address range must be"},
      {dump_with + "  cpu_read_block(d, 0x7fffffffffffffff, 1);\n}", "address range must be"},
      // A test run's counts far past 2 GiB only say that they do not add up.
      {dump_with + "  for (local i = 0; i < 0x30000; i++) cpu_read(d, 0x8000, 0x4000);\n}",
       "cpu_romsize is not connected 0xc0000000/0x004000"},
      {dump_with + "  cpu_read(d, 0x7fffffffffffffff, 0x4000);\n}", "address range must be"},
  };
  for (const auto& c : cases) {
    log.text.clear();
    script(c.text);
    EXPECT_FALSE(dump_run(request)) << c.text;
    EXPECT_TRUE(log.has(c.message)) << c.text << "\n" << log.text;
  }
  EXPECT_EQ(fake_reader_cartridge().opened, 0);
  EXPECT_FALSE(std::filesystem::exists(request.image_path));
}

TEST_F(board_script, whole_bus_block_is_read) {
  for (size_t a = 0; a < 0x10000; a++) fake_reader_cartridge().cpu.bytes[a] = uint8_t(a * 7 + (a >> 8));
  script(std::string(nrom_board) +
         "function cpu_dump(d, pagesize, banksize) {\n"
         "  if (cpu_read_block(d, 0, 0x10000).len() != 0x10000) throw \"short\";\n"
         "  cpu_read(d, 0x8000, 0x4000);\n}");
  ASSERT_TRUE(dump_run(request)) << log.text;
  EXPECT_EQ(request.real_run, run_outcome::succeeded) << log.text;
}

}  // namespace
