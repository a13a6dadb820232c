// Pictures the app decodes from receivers, the cloud and the photo library (JPEG and PNG).

#include "platform/graphics/ImageDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::Error error;
    (void)plat::decodeImage(plat::Data(data, data + size), &error);
    return 0;
}
