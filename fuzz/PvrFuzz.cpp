// PVR texture files (versions 2 and 3) as the 3D engine uploads them: header, metadata, faces and
// levels checked against the length, then every stored level sent to a GL texture.

#include "fuzz/HeadlessGl.h"
#include "game3d/core/PVRTextureLoader.h"
#include "platform/gl/GLFunctions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgl::makeCurrent();
    uint32_t texture = 0;
    PVRTextureHeader header;
    if (PVRTTextureLoadFromPointer(data, size, &texture, &header)) {
        plat::gl::api().glDeleteTextures(1, &texture);
    }
    return 0;
}
