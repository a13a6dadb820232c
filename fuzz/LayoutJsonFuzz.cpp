// The UI editor's JSON layouts as the 3D engine reads them: every node a widget of its own, its
// pictures and texts loaded, the window emptied when it goes after each input.

#include "fuzz/Hollo3DStage.h"
#include "game3d/ui/CWinLumoUI.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hollo3dstage::install();
    {
        Hollo3D::CWinLumoUI window(nullptr);
        (void)window.LoadJson(std::string(reinterpret_cast<const char*>(data), size));
    }
    hollo3dstage::releaseCaches();
    return 0;
}
