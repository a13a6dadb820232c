#pragma once
// Loading PVR texture files into GL textures. No PVR reader is built yet: every load fails, so a
// .pvr file gives no texture.

#include <cstddef>
#include <cstdint>

struct PVRTextureHeader {
    uint32_t m_nFaces = 0;  // 6 for a cube map
    uint32_t m_nMipLevels = 0;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
};

// Makes, binds and fills a new GL texture from the file in data (with its own filters) and
// describes it in header. False when it cannot; then no texture is left behind.
bool PVRTTextureLoadFromPointer(const void* data, size_t length, uint32_t* texture, PVRTextureHeader* header);
