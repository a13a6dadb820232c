#include "game3d/core/PVRTextureLoader.h"

bool PVRTTextureLoadFromPointer(const void* /*data*/, size_t /*length*/, uint32_t* /*texture*/,
                                PVRTextureHeader* /*header*/) {
    return false;
}
