// Wall time of programming 512 KiB PRG and 256 KiB CHR into a virtual MMC3
// flash cartridge whose chips take their datasheet times (AM29F040B: 8 s chip
// erase, 7 us a byte; SST39SF020A: 70 ms, 14 us), through the real job,
// scripts and USB driver, each request taking as long as on a real reader:
// once with both chips, once with each chip alone.
// Both chips work at the same time when the first time is about that of the
// slower chip alone; one after the other it would be some 1.3 times that.
// Beside it, the time the job's checks spend on the reader: the identity
// check (both chips' IDs) and the read-back, whole with compare, sampled
// without.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/bench_support.h"
#include "flash/flash_job.h"
#include "image/file_io.h"
#include "reader/reader_ops.h"
#include "sim/flash/flash_cart.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t prg_size = 512 * 1024, chr_size = 256 * 1024;
// A 256-byte transfer at the low-speed USB ceiling (about 67 KB/s).
constexpr int reader_latency_ms = 4;
const std::vector<uint8_t> prg = bench_rom(prg_size, 1), chr = bench_rom(chr_size, 2);

step_result image_write(const fs::path& path) {
  std::vector<uint8_t> file = {'N', 'E', 'S', 0x1a, prg_size / 0x4000, chr_size / 0x2000, 0x40, 0};
  file.resize(16, 0);
  file.insert(file.end(), prg.begin(), prg.end());
  file.insert(file.end(), chr.begin(), chr.end());
  return file_save(file.data(), path.string(), int64_t(file.size()));
}

using seconds = std::chrono::duration<double>;

// The USB reader's operations, with the time spent in ID queries and in the
// reads of the read-back pass added up.
struct check_times {
  const program_request* job = nullptr;
  seconds identity{};
  seconds read_back{};
} checks;
reader_ops timed_usb = reader_usb;

template <seconds check_times::*total, typename Call>
void timed(Call call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  checks.*total += std::chrono::steady_clock::now() - start;
}

template <const bus_ops reader_ops::*bus>
void timed_query(reader_handle* reader, uint8_t reply[2]) {
  timed<&check_times::identity>([&] { (reader_usb.*bus).flash_query(reader, reply); });
}

template <const bus_ops reader_ops::*bus>
void timed_read(reader_handle* reader, const progress_sink* progress, int32_t address, int32_t length,
                uint8_t* destination) {
  const auto read = [&] { (reader_usb.*bus).read(reader, progress, address, length, destination); };
  if (checks.job && checks.job->reading_back)
    timed<&check_times::read_back>(read);
  else
    read();
}

// Seconds one job takes; negative when it did not succeed.
double program_seconds(const std::string& image, transfer_mode prg_mode, transfer_mode chr_mode, bool compare) {
  program_request request;
  request.script_path = KORVU_DATA_DIR "/mmc3_flash.af";
  request.image_path = image;
  request.core_script = KORVU_DATA_DIR "/programcore.nut";
  job_use_reader(request, &timed_usb);
  request.compare = compare;
  checks = {&request, {}, {}};
  request.cpu.transfer = prg_mode;
  request.ppu.transfer = chr_mode;
  request.log = bench_quiet_log;
  const std::string devices = KORVU_DATA_DIR "/flashdevice.nut";
  if (!flash_device_load("AM29F040B", request.cpu.device, devices) ||
      !flash_device_load("SST39SF020A", request.ppu.device, devices))
    return -1;
  const auto start = std::chrono::steady_clock::now();
  try {
    if (!flash_program_job(request) || request.real_run != run_outcome::succeeded) return -1;
  } catch (const job_error&) {
    return -1;
  }
  return seconds(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const fs::path dir = bench_temp_path("flash-concurrent");
  fs::create_directories(dir);
  const std::string image = (dir / "image.nes").string();
  flash_cart cart;
  cart.mapper = 4;
  cart.prg = flash_cart_chip{"AM29F040B", "", {}};
  cart.chr = flash_cart_chip{"SST39SF020A", "", {}};
  cart.time_scale = 1.0;
  const std::string cart_path = (dir / "bench.cart").string();
  if (image_write(image) || flash_cart_new(cart_path, cart) || flash_cart_install(cart_path, reader_latency_ms)) {
    std::fprintf(stderr, "cannot set up the virtual cartridge in %s\n", dir.c_str());
    return 1;
  }
  timed_usb.cpu.flash_query = timed_query<&reader_ops::cpu>;
  timed_usb.ppu.flash_query = timed_query<&reader_ops::ppu>;
  timed_usb.cpu.read = timed_read<&reader_ops::cpu>;
  timed_usb.ppu.read = timed_read<&reader_ops::ppu>;
  const double compared = program_seconds(image, transfer_mode::full, transfer_mode::full, true);
  const check_times with_compare = checks;
  // The chips' files, saved when the reader closed, must hold the image.
  const bool programmed = file_load((dir / "bench.prg").string()) == prg && file_load((dir / "bench.chr").string()) == chr;
  const double both = program_seconds(image, transfer_mode::full, transfer_mode::full, false);
  const check_times sampled = checks;
  const double prg_alone = program_seconds(image, transfer_mode::full, transfer_mode::empty, false);
  const double chr_alone = program_seconds(image, transfer_mode::empty, transfer_mode::full, false);
  fs::remove_all(dir);
  if (compared < 0 || both < 0 || prg_alone < 0 || chr_alone < 0 || !programmed) {
    std::fprintf(stderr, "a programming job failed\n");
    return 1;
  }
  std::printf("both chips: %.2f s\n", both);
  std::printf("program flash alone: %.2f s\n", prg_alone);
  std::printf("character flash alone: %.2f s\n", chr_alone);
  std::printf("flash-concurrency-ratio: %.3f\n", both / std::max(prg_alone, chr_alone));
  std::printf("identity check (both chips): %.1f ms\n", sampled.identity.count() * 1000);
  std::printf("read-back without compare (a page of every bank): %.3f s of %.2f s\n", sampled.read_back.count(),
              both);
  std::printf("read-back with compare (768 KiB): %.2f s of %.2f s\n", with_compare.read_back.count(), compared);
  std::printf("identity-check-ratio: %.4f\n", sampled.identity.count() / both);
  std::printf("read-back-ratio: %.3f (compare), %.4f (sampled)\n", with_compare.read_back.count() / compared,
              sampled.read_back.count() / both);
  return 0;
}
