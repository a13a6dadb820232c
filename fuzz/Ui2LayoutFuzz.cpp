// ui2 layouts of the 3D engine read into a window from memory: every widget kind's tags, picture
// and text blocks (image names resolved through the bundle's "res_tavro/"), the window emptied
// when it goes after each input.

#include "fuzz/Hollo3DStage.h"
#include "game3d/io/CIOmemory.h"
#include "game3d/ui/CWinUI.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    hollo3dstage::install();
    {
        Hollo3D::CWinUI window;
        Hollo3D::CIOmemory io;
        io.SetBuffer(data, static_cast<int>(size));
        (void)window.ReadUI2(io);
    }
    hollo3dstage::releaseCaches();
    return 0;
}
