// The USB driver's requests, seen from the virtual reader's side of the wire.
#include <gtest/gtest.h>

#include <numeric>

#include "reader/reader_ops.h"
#include "reader/reader_usb_protocol.h"
#include "tests/sim/rom_fill.h"
#include "tests/sim/sim_dump.h"

namespace up = usb_protocol;

namespace {

struct gauge {
  std::vector<int32_t> steps;
  static void add(void* self, void*, int32_t delta) { static_cast<gauge*>(self)->steps.push_back(delta); }
  progress_sink sink() {
    progress_sink sink = progress_none;
    sink.gauge = this;
    sink.add_value = add;
    return sink;
  }
};

cartridge_config nrom(mirroring wiring = mirroring::vertical) {
  cartridge_config config;
  config.prg = rom_fill(0x8000, 3);
  config.chr = rom_fill(0x2000, 4);
  config.wiring = wiring;
  config.work_ram_size = 0x2000;
  return config;
}

class usb_driver : public testing::Test {
 protected:
  void SetUp() override {
    device = sim_install(nrom());
    device->record = true;
    reader = reader_usb.open(nullptr);
    ASSERT_NE(reader, nullptr);
    device->log.clear();
  }
  void TearDown() override {
    if (reader) reader_usb.close(reader);
    usb_transport_select(nullptr);
  }

  struct wire_request {
    int request, value, index, size;
    bool operator==(const wire_request&) const = default;
  };
  std::vector<wire_request> requests() const {
    std::vector<wire_request> seen;
    for (const sim_request& r : device->log) seen.push_back({r.request, r.value, r.index, r.size});
    return seen;
  }

  std::shared_ptr<sim_device> device;
  reader_handle* reader = nullptr;
  gauge moved;
};

TEST_F(usb_driver, read_of_600_bytes_is_split_into_256_256_88) {
  std::vector<uint8_t> buffer(600);
  const progress_sink sink = moved.sink();
  reader_usb.cpu.read(reader, &sink, 0x8000, 600, buffer.data());
  EXPECT_EQ(requests(),
            (std::vector<wire_request>{
                {up::cpu_read, 0x8000, 0, 256}, {up::cpu_read, 0x8100, 0, 256}, {up::cpu_read, 0x8200, 0, 88}}));
  EXPECT_EQ(moved.steps, (std::vector<int32_t>{256, 256, 88}));
  const auto& prg = device->reader->cart().config().prg;
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), prg.begin()));
}

TEST_F(usb_driver, connection_test_read_is_one_request) {
  uint8_t buffer[16];
  const progress_sink sink = moved.sink();
  reader_usb.ppu.read(reader, &sink, 0x0000, 16, buffer);
  EXPECT_EQ(requests(), (std::vector<wire_request>{{up::ppu_read, 0, 0, 16}}));
  EXPECT_EQ(moved.steps, (std::vector<int32_t>{16}));
}

TEST_F(usb_driver, write_of_300_bytes_goes_scrambled_in_two_requests_and_leaves_the_buffer) {
  std::vector<uint8_t> data(300);
  std::iota(data.begin(), data.end(), 0);
  const std::vector<uint8_t> before = data;
  reader_usb.cpu.write(reader, 0x6000, 300, data.data());
  EXPECT_EQ(data, before);
  ASSERT_EQ(requests(), (std::vector<wire_request>{{up::cpu_write, 0x6000, 0, 256}, {up::cpu_write, 0x6100, 0, 44}}));
  for (int i = 0; i < 300; ++i) {
    const sim_request& sent = device->log[i / 256];
    ASSERT_EQ(sent.wire[i % 256], uint8_t(data[i] ^ up::scramble_mask)) << i;
  }
  const auto& ram = device->reader->cart().work_ram();
  EXPECT_TRUE(std::equal(data.begin(), data.end(), ram.begin()));
}

TEST_F(usb_driver, zero_length_write_sends_nothing) {
  reader_usb.ppu.write(reader, 0x0000, 0, nullptr);
  EXPECT_TRUE(device->log.empty());
}

TEST_F(usb_driver, blank_page_is_skipped_but_counted) {
  std::vector<uint8_t> page(256, 0xff);
  const progress_sink sink = moved.sink();
  EXPECT_EQ(reader_usb.cpu.flash_program(reader, &sink, 0x8000, 4096, page.data(), false, true), 256);
  EXPECT_TRUE(device->log.empty());
  EXPECT_EQ(reader_usb.ppu.flash_program(reader, &sink, 0x0100, 4096, page.data(), false, false), 256);
  EXPECT_EQ(requests(), (std::vector<wire_request>{{up::flash_program, 0x0100, up::bus_ppu, 256}}));
  EXPECT_EQ(device->log[0].wire, std::vector<uint8_t>(256, 0xff ^ up::scramble_mask));
  EXPECT_EQ(moved.steps, (std::vector<int32_t>{256, 256}));
}

TEST_F(usb_driver, waiting_program_covers_whole_pages_and_polls_after_each) {
  std::vector<uint8_t> data(600, 0x12);
  const progress_sink sink = moved.sink();
  EXPECT_EQ(reader_usb.cpu.flash_program(reader, &sink, 0x8000, 600, data.data(), true, false), 512);
  EXPECT_EQ(requests(), (std::vector<wire_request>{{up::flash_program, 0x8000, up::bus_cpu, 256},
                                                   {up::flash_status, 0, up::bus_cpu, 1},
                                                   {up::flash_program, 0x8100, up::bus_cpu, 256},
                                                   {up::flash_status, 0, up::bus_cpu, 1}}));
  EXPECT_EQ(reader_usb.cpu.flash_program(reader, &sink, 0x8000, 255, data.data(), true, false), 0);
}

TEST_F(usb_driver, flash_config_record_is_little_endian_and_scrambled) {
  reader_usb.ppu.flash_config(reader, 0x1234, 0x0aaa, 0x1555, 0x0180, true);
  ASSERT_EQ(requests(), (std::vector<wire_request>{{up::flash_config, 0, up::bus_ppu, 9}}));
  const std::vector<uint8_t> record = {0x34, 0x12, 0xaa, 0x0a, 0x55, 0x15, 0x80, 0x01, 0x01};
  std::vector<uint8_t> wire = device->log[0].wire;
  for (uint8_t& byte : wire) byte ^= up::scramble_mask;
  EXPECT_EQ(wire, record);
}

class busy_chip final : public flash_bus {
 public:
  explicit busy_chip(int polls) : polls_(polls) {}
  void configure(const flash_config_record&) override {}
  void erase(uint16_t) override {}
  void program(uint16_t, const uint8_t*, int) override {}
  bool busy() override { return polls_-- > 0; }
  void query(uint8_t reply[2]) override { reply[0] = 0xbf, reply[1] = 0xb5; }

 private:
  int polls_;
};

TEST_F(usb_driver, status_is_cpu_then_ppu_and_erase_waits_until_idle) {
  device->reader->flash_attach(up::bus_ppu, std::make_unique<busy_chip>(3));
  uint8_t busy[2] = {9, 9};
  reader_usb.flash_status(reader, busy);
  EXPECT_EQ(busy[0], 0);
  EXPECT_EQ(busy[1], 1);
  reader_usb.ppu.flash_erase(reader, 0x0aaa, true);
  EXPECT_EQ(requests(), (std::vector<wire_request>{{up::flash_status, 0, up::bus_both, 2},
                                                   {up::flash_erase, 0x0aaa, up::bus_ppu, 0},
                                                   {up::flash_status, 0, up::bus_ppu, 1},
                                                   {up::flash_status, 0, up::bus_ppu, 1},
                                                   {up::flash_status, 0, up::bus_ppu, 1}}));
  uint8_t reply[2];
  reader_usb.ppu.flash_query(reader, reply);
  EXPECT_EQ(reply[0], 0xbf);
  reader_usb.cpu.flash_query(reader, reply);
  EXPECT_EQ(reply[0], 0);
}

TEST(usb_driver_wiring, vram_connection_follows_the_wiring) {
  const struct {
    mirroring wiring;
    uint8_t code;
  } cases[] = {
      {mirroring::vertical, 5}, {mirroring::horizontal, 12}, {mirroring::single_a, 0}, {mirroring::single_b, 15}};
  for (const auto& c : cases) {
    sim_install(nrom(c.wiring));
    reader_handle* reader = reader_usb.open(nullptr);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader_usb.vram_connection(reader), c.code);
    reader_usb.close(reader);
  }
  usb_transport_select(nullptr);
}

TEST(usb_driver_wiring, vram_connection_follows_a_mapper_that_switches) {
  cartridge_config config = nrom();
  config.mapper = 7;
  config.chr.clear();
  sim_install(std::move(config));
  reader_handle* reader = reader_usb.open(nullptr);
  ASSERT_NE(reader, nullptr);
  const uint8_t select_a = 0;  // the latch starts as anything
  reader_usb.cpu.write(reader, 0x8000, 1, &select_a);
  EXPECT_EQ(reader_usb.vram_connection(reader), 0);
  // A bus conflict keeps only the bits the ROM byte at the address has.
  const std::vector<uint8_t> prg = nrom().prg;
  const auto covering = std::find_if(prg.begin(), prg.end(), [](uint8_t b) { return b & 0x10; });
  const uint8_t select_b = 0x10;
  reader_usb.cpu.write(reader, uint16_t(0x8000 + (covering - prg.begin())), 1, &select_b);
  EXPECT_EQ(reader_usb.vram_connection(reader), 15);
  reader_usb.close(reader);
  usb_transport_select(nullptr);
}

TEST(usb_driver_failure, failed_request_raises_the_library_text_and_a_short_one_says_so) {
  auto device = sim_install(nrom());
  reader_handle* reader = reader_usb.open(nullptr);
  ASSERT_NE(reader, nullptr);
  uint8_t buffer[300];
  device->fail_at = device->requests;
  try {
    reader_usb.cpu.read(reader, &progress_none, 0x8000, 16, buffer);
    ADD_FAILURE() << "no error raised";
  } catch (const job_error& error) {
    EXPECT_STREQ(error.what(), "error sending control message: Connection timed out");
  }
  device->short_at = device->requests + 1;
  try {
    reader_usb.cpu.read(reader, &progress_none, 0x8000, 300, buffer);
    ADD_FAILURE() << "no error raised";
  } catch (const job_error& error) {
    EXPECT_STREQ(error.what(), "short transfer: 43 of 44 bytes");
  }
  reader_usb.close(reader);
  usb_transport_select(nullptr);
}

}  // namespace
