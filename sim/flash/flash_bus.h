// Where flash chips plug into the virtual reader: one per bus. Without a chip
// the reader answers the flash requests as an idle reader does.
#pragma once

#include <cstdint>

struct flash_config_record {
  uint16_t command_0000 = 0;
  uint16_t command_2aaa = 0;
  uint16_t command_5555 = 0;
  uint16_t page_size = 0;
  bool retry = false;
};

class flash_bus {
 public:
  virtual ~flash_bus() = default;
  virtual void configure(const flash_config_record& record) = 0;
  virtual void erase(uint16_t address) = 0;
  virtual void program(uint16_t address, const uint8_t* page, int length) = 0;
  virtual bool busy() = 0;
  virtual void query(uint8_t reply[2]) = 0;
};
