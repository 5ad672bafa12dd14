// What every reader table promises a job, whatever is behind it: one table of
// readers (the dummy, the USB driver over the virtual reader, the same driver
// over the USB library's stand-in, the tests' fake) run through the same cases.
#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "capture_log.h"
#include "engine/shared_natives.h"
#include "fake_reader.h"
#include "reader/reader_ops.h"
#include "tests/sim/rom_fill.h"
#include "tests/sim/sim_dump.h"

namespace {

enum class bus_side { cpu, ppu };

// One reader under test, as data and plain function pointers; what those functions share therefore
// lives in globals such as sim. The defaults describe a reader that keeps no writes and reports
// zeros. A null fail_after or no_device makes the tests that need it skip, and a null handles_open
// drops the balance check in TearDown.
struct reader_row {
  const char* name;
  const reader_ops* ops;
  // Puts a known cartridge behind the reader; a reason to skip when this run has none.
  std::string (*attach)();
  // Byte `offset` of a read of `length` bytes at `address`.
  uint8_t (*expected)(bus_side bus, int32_t address, int32_t offset, int32_t length);
  bool cpu_keeps_writes = false;  // work RAM at $6000
  bool ppu_keeps_writes = false;  // character RAM
  std::array<uint8_t, 2> cpu_id = {0, 0}, ppu_id = {0, 0};  // what flash_query answers
  uint8_t vram = 0;                                         // what vram_connection answers
  void (*fail_after)(int transfers) = nullptr;              // null: the reader never raises
  const char* error_text = nullptr;
  int (*handles_open)() = nullptr;  // null: the reader does not show it
  void (*no_device)() = nullptr;    // null: open never fails
};

// GoogleTest finds this by its name and uses it in messages, where it would otherwise print the
// bytes of the struct.
void PrintTo(const reader_row& row, std::ostream* out) { *out << row.name; }

// The text an operation raised, or empty when it raised nothing.
std::string raised_by(const std::function<void()>& operation) {
  // Just job_error is caught. Any other exception leaves the function and fails the test, so a
  // reader cannot pass by raising the wrong type.
  try {
    operation();
  } catch (const job_error& error) {
    return error.what();
  }
  return {};
}

// Every call a reader makes on a progress sink.
struct gauge_calls {
  // The single steps are kept, not just their sum, so that a test can also reject steps of zero or
  // less.
  std::vector<int32_t> added;
  int other = 0;  // set_range, set_value, print_label: the job's, never the reader's

  progress_sink sink() {
    progress_sink sink;
    // The sink carries a pointer to this object, which the callbacks cast back from self. The
    // object must therefore stay in place for as long as the sink is used.
    sink.gauge = sink.label = this;
    sink.set_range = [](void* self, int32_t) { static_cast<gauge_calls*>(self)->other++; };
    sink.set_value = [](void* self, void*, int32_t) { static_cast<gauge_calls*>(self)->other++; };
    sink.add_value = [](void* self, void*, int32_t delta) { static_cast<gauge_calls*>(self)->added.push_back(delta); };
    sink.print_label = label;
    return sink;
  }
  static void label(void* self, const char*, ...) { static_cast<gauge_calls*>(self)->other++; }
  int32_t total() const {
    int32_t sum = 0;
    for (int32_t delta : added) sum += delta;
    return sum;
  }
};

// The dummy: blocks of 512 bytes of 0x02, the rest of 0x21.
uint8_t dummy_expected(bus_side, int32_t, int32_t offset, int32_t length) {
  // Integer division rounds down to whole blocks, and the address plays no part. A length of 600
  // gives 512 bytes of 0x02 and then 88 of 0x21; a length of 257 has no whole block and is 0x21
  // throughout.
  return offset < length / 512 * 512 ? 0x02 : 0x21;
}

// The virtual reader: NROM with character RAM and work RAM, and a flash chip
// on each bus that only answers its ID.
class id_only_chip final : public flash_bus {
 public:
  explicit id_only_chip(std::array<uint8_t, 2> id) : id_(id) {}
  void configure(const flash_config_record&) override {}
  void erase(uint16_t) override {}
  void program(uint16_t, const uint8_t*, int) override {}
  // Never busy, in line with the two zeros the status test expects from flash_status.
  bool busy() override { return false; }
  void query(uint8_t reply[2]) override { reply[0] = id_[0], reply[1] = id_[1]; }

 private:
  std::array<uint8_t, 2> id_;
};

// All four bytes differ, so an answer from the wrong bus or with its two bytes swapped is noticed.
constexpr std::array<uint8_t, 2> sim_cpu_id = {0xbf, 0xb5}, sim_ppu_id = {0x01, 0x20};
// Set by sim_attach and used by the other sim_ functions, so attach has to run before them.
// TearDown clears it.
std::shared_ptr<sim_device> sim;

std::string sim_attach() {
  cartridge_config config;
  // 0x8000 bytes fill $8000-$FFFF exactly, the range sim_expected can index on the CPU side.
  config.prg = rom_fill(0x8000, 3);
  config.work_ram_size = 0x2000;
  config.wiring = mirroring::horizontal;  // vram_connection 12
  config.seed = 7;
  sim = sim_install(std::move(config));
  // The chips go in after sim_install because the reader they attach to is reached through its
  // result.
  sim->reader->flash_attach(usb_protocol::bus_cpu, std::make_unique<id_only_chip>(sim_cpu_id));
  sim->reader->flash_attach(usb_protocol::bus_ppu, std::make_unique<id_only_chip>(sim_ppu_id));
  return {};
}
uint8_t sim_expected(bus_side bus, int32_t address, int32_t offset, int32_t) {
  // Reads the cartridge's memory as it is now, not a copy from the time of attach, so bytes
  // written to character RAM are expected back.
  cartridge& cart = sim->reader->cart();
  const int32_t at = address + offset;
  // CPU addresses must be $8000 or higher, since the index counts from there: address 0x9001 with
  // offset 2 is byte 0x1003 of PRG.
  return bus == bus_side::cpu ? cart.prg_memory()[at - 0x8000] : cart.chr_memory()[at];
}
// Counts from the requests made so far, so opening and earlier calls do not matter: 0 fails the
// next transfer, 1 lets one through first. After 12 requests, sim_fail_after(1) sets fail_at to
// 13.
void sim_fail_after(int transfers) { sim->fail_at = sim->requests + transfers; }
int sim_handles_open() { return sim->opened - sim->closed; }
void sim_no_device() { sim_install_bus(); }  // the device unplugged stays for its counts

// The USB library's stand-in (LD_PRELOAD): it loads the cartridge named by
// KORVU_STANDIN at the first scan, so the file is written before that.
const std::vector<uint8_t> standin_prg = rom_fill(0x8000, 5), standin_chr = rom_fill(0x2000, 6);

std::string standin_attach() {
  const char* path = std::getenv("KORVU_STANDIN");
  if (!path) return "runs with the stand-in library in place of the USB library";
  // Runs before every test of this row and writes the same bytes each time. The library builds its
  // cartridge once per process, so a later write of the file does not change it, and work RAM
  // keeps what earlier tests in the process wrote.
  std::ofstream image(path, std::ios::binary);
  const char header[16] = {'N', 'E', 'S', 0x1a, 2, 1, 0x02};  // horizontal; battery: work RAM at $6000
  // The header declares one bank of CHR ROM, which is why this row does not claim that PPU writes
  // are kept.
  image.write(header, sizeof header);
  image.write(reinterpret_cast<const char*>(standin_prg.data()), std::streamsize(standin_prg.size()));
  image.write(reinterpret_cast<const char*>(standin_chr.data()), std::streamsize(standin_chr.size()));
  usb_transport_select(nullptr);
  return {};
}
uint8_t standin_expected(bus_side bus, int32_t address, int32_t offset, int32_t) {
  const int32_t at = address + offset;
  return bus == bus_side::cpu ? standin_prg[size_t(at - 0x8000)] : standin_chr[size_t(at)];
}

// The fake: distinct bytes on both buses, both of them RAM.
constexpr std::array<uint8_t, 2> fake_cpu_id = {0xc2, 0x4f}, fake_ppu_id = {0x37, 0x86};
std::string fake_attach() {
  fake_reader_reset();
  fake_cartridge& cart = fake_reader_cartridge();
  // The counter is wider than 16 bits so that it can reach 0x10000 and end the loop.
  for (int32_t a = 0; a < 0x10000; a++) {
    // Mixing in the high byte makes neighbouring pages differ, so a read from the wrong page
    // shows. On the CPU side $8001 holds 0xdb and $8101 holds 0xda.
    cart.cpu.bytes[size_t(a)] = uint8_t(a ^ (a >> 8) ^ 0x5a);
    cart.ppu.bytes[size_t(a)] = uint8_t(a * 3 + (a >> 8));
  }
  cart.cpu.ram = cart.ppu.ram = true;
  cart.vram = 9;
  std::copy(fake_cpu_id.begin(), fake_cpu_id.end(), cart.cpu.id);
  std::copy(fake_ppu_id.begin(), fake_ppu_id.end(), cart.ppu.id);
  return {};
}
uint8_t fake_expected(bus_side bus, int32_t address, int32_t offset, int32_t) {
  const fake_cartridge& cart = fake_reader_cartridge();
  // Looks at the live bytes, so earlier writes to the fake are part of what is expected.
  return (bus == bus_side::cpu ? cart.cpu : cart.ppu).bytes[size_t(address + offset)];
}
void fake_fail_after(int operations) {
  // Same rule as sim_fail_after, but in the fake's own unit, operations. A long read may be a
  // single one of them, which the midway test allows for.
  fake_reader_cartridge().fail_at = fake_reader_cartridge().operations + operations;
}
int fake_handles_open() { return fake_reader_cartridge().opened - fake_reader_cartridge().closed; }

// Two rows drive the same reader_usb with different layers beneath it. Designated initializers
// must follow the order of the fields in reader_row, and a field left out keeps its default, which
// switches off the checks that depend on it.
const reader_row readers[] = {
    {.name = "dummy",
     .ops = &reader_dummy,
     .attach = [] { return std::string(); },
     .expected = dummy_expected},
    {.name = "usb_over_virtual_reader",
     .ops = &reader_usb,
     .attach = sim_attach,
     .expected = sim_expected,
     .cpu_keeps_writes = true,
     .ppu_keeps_writes = true,
     .cpu_id = sim_cpu_id,
     .ppu_id = sim_ppu_id,
     .vram = 12,
     .fail_after = sim_fail_after,
     .error_text = "error sending control message: Connection timed out",
     .handles_open = sim_handles_open,
     .no_device = sim_no_device},
    {.name = "usb_over_libusb_standin",
     .ops = &reader_usb,
     .attach = standin_attach,
     .expected = standin_expected,
     .cpu_keeps_writes = true,
     .vram = 12},
    {.name = "fake",
     .ops = &reader_fake,
     .attach = fake_attach,
     .expected = fake_expected,
     .cpu_keeps_writes = true,
     .ppu_keeps_writes = true,
     .cpu_id = fake_cpu_id,
     .ppu_id = fake_ppu_id,
     .vram = 9,
     .fail_after = fake_fail_after,
     .error_text = "fake transfer failed",
     .handles_open = fake_handles_open},
};

// Runs each test once per row with a cartridge attached and the reader already open. A test that
// closes the handle must store a new one or nullptr in reader, because TearDown closes whatever is
// there.
class reader_contract : public testing::TestWithParam<reader_row> {
 protected:
  void SetUp() override {
    // Attaching comes before opening, as open looks for the device that attach provides. A skip
    // here leaves reader null; TearDown still runs and copes with that.
    const std::string skip = GetParam().attach();
    if (!skip.empty()) GTEST_SKIP() << skip;
    reader = open();
    ASSERT_NE(reader, nullptr);
  }
  void TearDown() override {
    if (reader) ops().close(reader);
    // Checked after the close, so a handle leaked by the test or by a failed open shows up. It has
    // to precede the reset of sim, which sim_handles_open dereferences.
    if (GetParam().handles_open) {
      EXPECT_EQ(GetParam().handles_open(), 0);
    }
    usb_transport_select(nullptr);
    sim = nullptr;
  }
  const reader_ops& ops() const { return *GetParam().ops; }
  const bus_ops& bus(bus_side side) const { return side == bus_side::cpu ? ops().cpu : ops().ppu; }
  reader_handle* open() { return ops().open(&log_sink_); }

  capture_log log;
  // Declared after log because its initializer uses it; members are initialized in the order they
  // are declared.
  log_sink log_sink_ = log.sink();
  reader_handle* reader = nullptr;
};

TEST_P(reader_contract, opens_again_after_each_close_and_reads_alike_each_time) {
  for (int job = 0; job < 3; job++) {
    // SetUp has already opened the reader, so each round closes first. The handle of the last
    // round is left to TearDown.
    ops().close(reader);
    reader = open();
    ASSERT_NE(reader, nullptr) << job;
    uint8_t bytes[16];
    ops().cpu.read(reader, &progress_none, 0x8000, 16, bytes);
    for (int32_t i = 0; i < 16; i++) ASSERT_EQ(bytes[i], GetParam().expected(bus_side::cpu, 0x8000, i, 16)) << i;
  }
}

// Jobs that print nothing open the reader without a log.
TEST_P(reader_contract, works_without_a_log) {
  ops().close(reader);
  reader = ops().open(nullptr);
  ASSERT_NE(reader, nullptr);
  const uint8_t value = 0x5a;
  // No result is checked: a write and a read merely have to get through without a log to print to.
  ops().cpu.write(reader, 0x6000, 1, &value);
  uint8_t bytes[16];
  ops().cpu.read(reader, &progress_none, 0x8000, 16, bytes);
}

TEST_P(reader_contract, open_without_a_reader_gives_nothing_to_close) {
  if (!GetParam().no_device) GTEST_SKIP() << "this reader always opens";
  ops().close(reader);
  // Keeps TearDown from closing the same handle again. The handle count there then confirms that
  // the failed open left nothing behind.
  reader = nullptr;
  GetParam().no_device();
  EXPECT_EQ(open(), nullptr);
}

TEST_P(reader_contract, passes_the_connection_test_after_init) {
  ops().init(reader);
  // The log text is attached to the failure because the connection test reports its findings
  // there.
  EXPECT_TRUE(connection_test(reader, log.sink(), &ops().cpu, &ops().ppu)) << log.text;
}

struct read_case {
  bus_side bus;
  int32_t address, length;
};

TEST_P(reader_contract, a_read_fills_exactly_its_destination_and_moves_the_gauge_by_its_length) {
  // The lengths lie around 256 and the addresses make some reads cross a page, where a reader that
  // splits its transfers could slip. All ranges stay inside $8000-$FFFF and $0000-$1FFF, which the
  // expected functions can index.
  const read_case cases[] = {
      {bus_side::cpu, 0x8000, 0},      {bus_side::cpu, 0x8000, 1},      {bus_side::cpu, 0x80ff, 255},
      {bus_side::cpu, 0x8000, 256},    {bus_side::cpu, 0x9001, 257},    {bus_side::cpu, 0xc000, 0x4000},
      {bus_side::cpu, 0x8000, 0x8000}, {bus_side::ppu, 0x0000, 1},      {bus_side::ppu, 0x0101, 255},
      {bus_side::ppu, 0x1f00, 256},    {bus_side::ppu, 0x0003, 257},    {bus_side::ppu, 0x1000, 0x1000},
      {bus_side::ppu, 0x0000, 0x2000}, {bus_side::ppu, 0x0000, 0},
  };
  constexpr int32_t guard = 32;
  for (const read_case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.bus == bus_side::cpu ? "cpu" : "ppu") << " $" << std::hex << c.address
                                    << " length " << std::dec << c.length);
    // The destination sits between two guard zones of 32 bytes filled with 0xee. For a length of 0
    // the buffer is 64 bytes of guard, and all of them must survive.
    std::vector<uint8_t> buffer(size_t(c.length + 2 * guard), 0xee);
    gauge_calls gauge;
    const progress_sink sink = gauge.sink();
    bus(c.bus).read(reader, &sink, c.address, c.length, buffer.data() + guard);
    for (int32_t i = 0; i < guard; i++) {
      ASSERT_EQ(buffer[size_t(i)], 0xee) << "before the destination";
      ASSERT_EQ(buffer[size_t(guard + c.length + i)], 0xee) << "after the destination";
    }
    for (int32_t i = 0; i < c.length; i++)
      ASSERT_EQ(buffer[size_t(guard + i)], GetParam().expected(c.bus, c.address, i, c.length)) << "byte " << i;
    EXPECT_EQ(gauge.total(), c.length);
    // Steps of zero are rejected too, so a read of length 0 must not call the gauge at all.
    for (int32_t delta : gauge.added) EXPECT_GT(delta, 0);
    EXPECT_EQ(gauge.other, 0);
  }
}

TEST_P(reader_contract, writes_reach_the_cartridge_and_leave_the_callers_bytes) {
  struct write_case {
    bus_side bus;
    int32_t address, length;
    // Whether the bytes can be read back. The write is made in either case, because leaving the
    // caller's buffer alone is promised by every reader.
    bool kept;
  };
  const bool cpu = GetParam().cpu_keeps_writes, ppu = GetParam().ppu_keeps_writes;
  const write_case cases[] = {
      {bus_side::cpu, 0x6000, 1, cpu},      {bus_side::cpu, 0x60ff, 255, cpu},    {bus_side::cpu, 0x6100, 257, cpu},
      {bus_side::cpu, 0x6000, 0x2000, cpu}, {bus_side::ppu, 0x0000, 1, ppu},      {bus_side::ppu, 0x0f01, 257, ppu},
      {bus_side::ppu, 0x0000, 0x2000, ppu},
  };
  int seed = 11;
  for (const write_case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.bus == bus_side::cpu ? "cpu" : "ppu") << " $" << std::hex << c.address
                                    << " length " << std::dec << c.length);
    // A new seed per case gives overlapping ranges different data, so bytes left by an earlier
    // write to $6000 cannot pass for the new ones.
    const std::vector<uint8_t> data = rom_fill(size_t(c.length), seed++);
    std::vector<uint8_t> sent = data;
    bus(c.bus).write(reader, c.address, c.length, sent.data());
    EXPECT_EQ(sent, data);
    if (!c.kept) continue;
    std::vector<uint8_t> back(data.size());
    bus(c.bus).read(reader, &progress_none, c.address, c.length, back.data());
    EXPECT_EQ(back, data);
  }
  // A write of nothing must not touch its pointer, so null is allowed here.
  bus(bus_side::ppu).write(reader, 0x0000, 0, nullptr);
}

TEST_P(reader_contract, status_queries_answer_what_the_cartridge_has) {
  EXPECT_EQ(ops().vram_connection(reader), GetParam().vram);
  // Starting from 9 shows that the reader really stores its answer; zeros would look right even if
  // it wrote nothing.
  uint8_t busy[2] = {9, 9};
  ops().flash_status(reader, busy);
  EXPECT_EQ(busy[0], 0);
  EXPECT_EQ(busy[1], 0);
  uint8_t id[2] = {9, 9};
  ops().cpu.flash_query(reader, id);
  EXPECT_EQ((std::array<uint8_t, 2>{id[0], id[1]}), GetParam().cpu_id);
  // The array still holds the CPU answer, so for readers with two different IDs a query that
  // stores nothing fails here.
  ops().ppu.flash_query(reader, id);
  EXPECT_EQ((std::array<uint8_t, 2>{id[0], id[1]}), GetParam().ppu_id);
}

TEST_P(reader_contract, flash_program_moves_the_gauge_by_what_it_consumed) {
  // Configuration and erase come before programming, as in a real job. 0xaaaa and 0xd555 are
  // 0x2aaa and 0x5555 counted from 0x8000; the PPU call in the failure test passes the same pair
  // counted from 0.
  ops().cpu.flash_config(reader, 0x8000, 0xaaaa, 0xd555, 0x100, false);
  ops().cpu.flash_erase(reader, 0xaaaa, true);
  const std::vector<uint8_t> page = rom_fill(0x100, 9);
  // 0xff is what erased flash reads as, so this is the page skip_blank may pass over. It must
  // still count as consumed, or a job's gauge would fall short of the end.
  const std::vector<uint8_t> blank(0x100, 0xff);
  for (const bool wait : {false, true})
    for (const bool skip_blank : {false, true})
      for (const std::vector<uint8_t>* data : {&page, &blank}) {
        SCOPED_TRACE(testing::Message() << "wait " << wait << " skip_blank " << skip_blank << " blank "
                                        << (data == &blank));
        gauge_calls gauge;
        const progress_sink sink = gauge.sink();
        // The reader may take less than the 0x100 bytes offered; the gauge has to follow the
        // returned count, not the request.
        const int32_t consumed = ops().cpu.flash_program(reader, &sink, 0x8000, 0x100, data->data(), wait, skip_blank);
        EXPECT_GT(consumed, 0);
        EXPECT_EQ(gauge.total(), consumed);
        EXPECT_EQ(gauge.other, 0);
      }
}

// Each operation, made to fail: the job sees the reader's own message, and the
// handle still closes.
TEST_P(reader_contract, a_failed_operation_raises_its_message_and_the_handle_still_closes) {
  if (!GetParam().fail_after) GTEST_SKIP() << "this reader never raises";
  const reader_ops& r = ops();
  uint8_t bytes[300] = {};
  // The lambdas reach the handle through the fixture's member, not a copy, so each one uses the
  // handle reopened by the round before it.
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"init", [&] { r.init(reader); }},
      {"flash_status", [&] { r.flash_status(reader, bytes); }},
      {"vram_connection", [&] { r.vram_connection(reader); }},
      {"cpu read", [&] { r.cpu.read(reader, &progress_none, 0x8000, 300, bytes); }},
      {"ppu read", [&] { r.ppu.read(reader, &progress_none, 0x0000, 16, bytes); }},
      {"cpu write", [&] { r.cpu.write(reader, 0x6000, 300, bytes); }},
      {"ppu write", [&] { r.ppu.write(reader, 0x0000, 1, bytes); }},
      {"flash_config", [&] { r.ppu.flash_config(reader, 0, 0x2aaa, 0x5555, 0x100, false); }},
      {"flash_erase", [&] { r.cpu.flash_erase(reader, 0xaaaa, false); }},
      {"flash_program", [&] { r.cpu.flash_program(reader, &progress_none, 0x8000, 0x100, bytes, false, false); }},
      {"flash_query", [&] { r.ppu.flash_query(reader, bytes); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    // Armed after the reader is open, so the failure hits the operation itself and not the
    // opening.
    GetParam().fail_after(0);
    EXPECT_EQ(raised_by(operation), GetParam().error_text);
    // Closing right after the failure is part of the promise, and the reopened reader must be
    // usable for the next operation.
    r.close(reader);
    reader = open();
    ASSERT_NE(reader, nullptr);
  }
}

// A read that fails part of the way has moved the gauge by what landed, no more.
TEST_P(reader_contract, a_read_failing_midway_has_moved_the_gauge_by_what_landed) {
  if (!GetParam().fail_after) GTEST_SKIP() << "this reader never raises";
  // Lets one transfer through and fails the second, so a reader that splits 600 bytes stops in
  // between.
  GetParam().fail_after(1);
  std::vector<uint8_t> bytes(600);
  gauge_calls gauge;
  const progress_sink sink = gauge.sink();
  const std::string raised = raised_by([&] { ops().cpu.read(reader, &sink, 0x8000, 600, bytes.data()); });
  // A reader that fetches all 600 bytes in one go never reaches the second transfer. It raises
  // nothing, and the gauge must then show the full length.
  if (raised.empty()) {
    EXPECT_EQ(gauge.total(), 600) << "one transfer for the whole read";
    return;
  }
  EXPECT_EQ(raised, GetParam().error_text);
  EXPECT_LT(gauge.total(), 600);
  // What the gauge counted must also be correct data, so the bytes up to its total are compared.
  for (int32_t i = 0; i < gauge.total(); i++)
    ASSERT_EQ(bytes[size_t(i)], GetParam().expected(bus_side::cpu, 0x8000, i, 600)) << i;
}

// The row name becomes part of the test name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(readers, reader_contract, testing::ValuesIn(readers),
                         [](const testing::TestParamInfo<reader_row>& row) { return std::string(row.param.name); });

}  // namespace
