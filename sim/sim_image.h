// A cartridge from an iNES image file, in a virtual reader that the USB
// driver reaches as its device.
#pragma once

#include <memory>
#include <string>

#include "base/job_error.h"
#include "sim/cartridge.h"
#include "sim/sim_modes.h"
#include "sim/sim_transport.h"

// The board an image describes: mapper, ROMs, hardwired mirroring, battery,
// and the work RAM and CHR RAM sizes (NES 2.0 sizes when the header has them).
[[nodiscard]] step_result cartridge_config_from_image(const std::vector<uint8_t>& file, cartridge_config& config);

// The save file beside an image: IMAGE.sav for IMAGE.nes.
std::string sim_save_path(const std::string& image_path);

// Makes the virtual reader with the image's cartridge, its work RAM loaded
// from IMAGE.sav when that exists and written back there (temporary file and
// rename) whenever the reader is closed, and selects it as the USB transport
// of this process, its board and firmware run in the modes given (with bad
// contacts on its reads when modes.flaky has a rate).
[[nodiscard]] step_result sim_reader_install(const std::string& image_path, int latency_ms, const sim_modes& modes = {});
