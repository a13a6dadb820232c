// 2D animation sets (A2D text files) read from a file into the engine-wide set: the key table,
// every key's tags and the clips that fit it; the set emptied after each input.

#include "fuzz/FuzzFile.h"
#include "game3d/core/CAnimSet2D.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzzfile::write(data, size, ".a2d.txt");
    Hollo3D::CAnimSet2D& set = Hollo3D::CAnimSet2D::Global();
    (void)set.LoadFile(file.c_str());
    Hollo3D::CAnimSet2D::ResetGlobal();
    return 0;
}
