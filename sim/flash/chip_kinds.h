// The chip kinds, one file each; chip_models.cpp picks one per model.
#pragma once

#include "sim/flash/flash_chip.h"

std::unique_ptr<flash_chip> byte_program_chip_make(const chip_model& model, std::vector<uint8_t>& cells,
                                                   double time_scale);
std::unique_ptr<flash_chip> page_write_chip_make(const chip_model& model, std::vector<uint8_t>& cells,
                                                 double time_scale);
