// Image files as the 3D engine's texture loader reads them: the first byte picks the extension
// (".png", ".jpg", ".bmp" or ".pvr"), the rest is the file, decoded and uploaded to a GL texture.

#include "fuzz/FuzzFile.h"
#include "fuzz/Hollo3DStage.h"
#include "game3d/core/CTexture.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    hollo3dstage::install();
    static const char* const kExtensions[] = {".png", ".jpg", ".bmp", ".pvr"};
    const std::string file = fuzzfile::write(data + 1, size - 1, kExtensions[data[0] % 4]);
    delete Hollo3D::CTexture::LoadFile(file.c_str(), (data[0] & 4) != 0, (data[0] & 8) != 0);
    return 0;
}
