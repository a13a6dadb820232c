#pragma once
// Loading PVR texture files (versions 2 and 3) into GL textures: one face or a cube map of six,
// every stored level. Uncompressed formats always load; PVRTC only where the GL reads it.

#include <cstddef>
#include <cstdint>

struct PVRTextureHeader {
    uint32_t m_nFaces = 0;  // 6 for a cube map
    uint32_t m_nMipLevels = 0;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    bool m_bAlpha = false;  // the format carries alpha
};

// Makes, binds and fills a new GL texture from the file in data (with its own filters) and
// describes it in header. False when it cannot: the header's sizes, faces, levels and metadata
// must fit the length before any pixel is read. Then no texture is left behind.
bool PVRTTextureLoadFromPointer(const void* data, size_t length, uint32_t* texture, PVRTextureHeader* header);

// Whether the current GL lists the extension by its whole name.
bool TextureHasExtension(const char* name);
