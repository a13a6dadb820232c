// Image files as the engine loads them: the format found from the bytes (PNG, JPEG, TGA, PVR,
// ETC, S3TC, ATITC, WebP, TIFF), decoded into pixels.

#include "engine/renderer/Image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* image = new lumo2d::Image();
    if (image->initWithImageData(data, int64_t(size))) {
        (void)image->getWidth();
    }
    image->release();
    return 0;
}
