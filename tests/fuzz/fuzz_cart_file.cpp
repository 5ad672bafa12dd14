// The virtual flash cartridge's description (.cart), on any file: read, and
// opened as a virtual reader when it reads.
#include "sim/flash/flash_cart.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz_file(data, size, "fuzz.cart");
  flash_cart cart;
  if (flash_cart_read(path, cart)) return 0;
  // Its chips' files are those of the input: they may be anything the folder has.
  flash_cart_reader reader;
  (void)flash_cart_open(path, reader);
  return 0;
}
