#pragma once
// Handmade PVR files for the texture tests: version 2 or 3, any face and level count, every byte
// of a (face, level) set to the same value (face * 16 + level + 1), so a read-back shows which
// stored block reached which face and level.

#include <cstdint>
#include <string>

namespace Hollo3D::testing {

struct PvrShape {
    int version = 3;
    uint64_t format = 0x0808080861626772ULL;  // v3 RGBA8888; for v2 the pixel type (0x12 RGBA8888)
    uint32_t bytesPerPixel = 4;               // 0 for PVRTC 4 bpp
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t faces = 1;
    uint32_t levels = 1;
    uint32_t metadata = 0;  // v3 only
};

inline uint8_t pvrFill(uint32_t face, uint32_t level) {
    return static_cast<uint8_t>(face * 16 + level + 1);
}

inline void pvrPut(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + size_t(i)] = static_cast<char>(value >> (8 * i));
    }
}

inline uint32_t pvrLevelBytes(const PvrShape& shape, uint32_t width, uint32_t height) {
    if (shape.bytesPerPixel == 0) {
        const uint32_t across = width / 4 > 2 ? width / 4 : 2;
        const uint32_t down = height / 4 > 2 ? height / 4 : 2;
        return across * down * 8;
    }
    return width * height * shape.bytesPerPixel;
}

// The pixel bytes: v3 level by level (all faces of a level together), v2 face by face.
inline std::string pvrPixels(const PvrShape& shape) {
    std::string pixels;
    const uint32_t outer = shape.version == 3 ? shape.levels : shape.faces;
    const uint32_t inner = shape.version == 3 ? shape.faces : shape.levels;
    for (uint32_t a = 0; a < outer; ++a) {
        for (uint32_t b = 0; b < inner; ++b) {
            const uint32_t level = shape.version == 3 ? a : b;
            const uint32_t face = shape.version == 3 ? b : a;
            const uint32_t w = shape.width >> level > 0 ? shape.width >> level : 1;
            const uint32_t h = shape.height >> level > 0 ? shape.height >> level : 1;
            pixels.append(pvrLevelBytes(shape, w, h), static_cast<char>(pvrFill(face, level)));
        }
    }
    return pixels;
}

inline std::string pvrFile(const PvrShape& shape) {
    const std::string pixels = pvrPixels(shape);
    std::string header(52, '\0');
    if (shape.version == 2) {
        pvrPut(header, 0, 52);
        pvrPut(header, 4, shape.height);
        pvrPut(header, 8, shape.width);
        pvrPut(header, 12, shape.levels - 1);
        pvrPut(header, 16, static_cast<uint32_t>(shape.format) | (shape.faces == 6 ? 0x1000u : 0u));
        pvrPut(header, 20, static_cast<uint32_t>(pixels.size()));
        header.replace(44, 4, "PVR!");
        pvrPut(header, 48, shape.faces);
        return header + pixels;
    }
    pvrPut(header, 0, 0x03525650);
    pvrPut(header, 8, static_cast<uint32_t>(shape.format));
    pvrPut(header, 12, static_cast<uint32_t>(shape.format >> 32));
    pvrPut(header, 24, shape.height);
    pvrPut(header, 28, shape.width);
    pvrPut(header, 32, 1);
    pvrPut(header, 36, 1);
    pvrPut(header, 40, shape.faces);
    pvrPut(header, 44, shape.levels);
    pvrPut(header, 48, shape.metadata);
    return header + std::string(shape.metadata, 'm') + pixels;
}

}  // namespace Hollo3D::testing
