#pragma once
// The statistics labels' character sheet, built into the program as PNG bytes.

#include <cstddef>

namespace lumo2d {

extern const unsigned char lm_fps_images_png[];
extern const size_t lm_fps_images_len;

}  // namespace lumo2d
