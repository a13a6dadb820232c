// The engine's compressed resource containers: an "LMZ!" file and a gzip stream, each inflated.

#include "engine/base/ZipUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char* out = nullptr;
    if (lumo2d::ZipUtils::isCCZBuffer(data, ssize_t(size))) {
        (void)lumo2d::ZipUtils::inflateCCZBuffer(data, ssize_t(size), &out);
    } else if (lumo2d::ZipUtils::isGZipBuffer(data, ssize_t(size))) {
        (void)lumo2d::ZipUtils::inflateMemory(data, ssize_t(size), &out);
    }
    std::free(out);
    return 0;
}
