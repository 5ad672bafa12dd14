// The flash chips korvu can program: their parameters come from the script
// "flashdevice.nut", read afresh in its own VM on every call.
#pragma once

#include <cstdint>
#include <string>

struct flash_device {
  std::string name;            // the name it was looked up by
  int32_t capacity = 0;        // bytes; an image memory larger than this is refused
  int32_t pagesize = 0;        // handed to the reader's flash configuration
  int32_t erase_wait = 0;
  bool erase_require = false;  // erase before programming; erased bytes read 0xFF
  bool retry = false;          // handed to the reader's flash configuration
  uint8_t id_manufacurer = 0;
  uint8_t id_device = 0;
  int32_t command_mask = 0;
};

// Two lists that receive the same names (the page's two device choices).
struct name_list_sink {
  void* first = nullptr;
  void* second = nullptr;
  void (*add)(void* list, const char* name) = nullptr;
};

constexpr const char* flash_device_file = "flashdevice.nut";

// Every device name in the script's order, "dummy" left out.
void flash_device_list(const name_list_sink& sink, const std::string& file = flash_device_file);
// True when all eight keys were read with their exact types; `out` may be
// partly filled otherwise.
bool flash_device_load(const char* name, flash_device& out, const std::string& file = flash_device_file);
// The names of the devices that answer these IDs, joined by " or "; empty when none does.
std::string flash_device_names_of(uint8_t manufacturer, uint8_t device, const std::string& file = flash_device_file);
