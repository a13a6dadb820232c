#pragma once
// The PVR container's header (versions 2 and 3) and its pixel-format tables, read the same way by
// the 2D engine's images and the 3D engine's textures. Reading a header checks only that it is
// one and that it fits the data; what a reader accepts beyond that is its own choice.

#include "engine/renderer/Texture2D.h"

#include <cstdint>

namespace lumo2d {

constexpr int64_t kPVRHeaderSize = 52;
constexpr uint32_t kPVRv2CubeMapFlag = 0x1000;

struct PVRFileHeader {
    int version = 0;                                               // 2 or 3
    uint64_t pixelType = 0;                                        // v2: low byte of the flags; v3: the 64-bit format
    Texture2D::PixelFormat format = Texture2D::PixelFormat::NONE;  // NONE when the tables have no row
    uint32_t flags = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t surfaces = 1;
    uint32_t faces = 1;                   // v2: 6 with the cube-map flag
    uint32_t mipLevels = 1;               // stored levels as the header gives them (v2: its count + 1)
    int64_t dataOffset = kPVRHeaderSize;  // the first pixel byte, after any v3 metadata
    int64_t dataLength = 0;               // v2: the header's data size; v3: every byte after the metadata
};

// False unless data starts with a whole v2 or v3 header whose metadata lies inside the data.
bool readPVRHeader(const unsigned char* data, int64_t dataLen, PVRFileHeader& header);

// Bytes of one stored level: compressed levels in whole blocks, at least 2 x 2 of them.
int64_t pvrLevelSize(Texture2D::PixelFormat format, int64_t width, int64_t height);

}  // namespace lumo2d
