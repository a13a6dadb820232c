#pragma once
// Handmade PVR files for the texture tests: version 2 or 3, any face and level count, every byte
// of a (face, level) set to the same value (face * 16 + level + 1), so a read-back shows which
// stored block reached which face and level.

#include <cstdint>
#include <string>

namespace Hollo3D::testing {

struct PvrSpec {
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

inline uint32_t pvrLevelBytes(const PvrSpec& spec, uint32_t width, uint32_t height) {
    if (spec.bytesPerPixel == 0) {
        const uint32_t across = width / 4 > 2 ? width / 4 : 2;
        const uint32_t down = height / 4 > 2 ? height / 4 : 2;
        return across * down * 8;
    }
    return width * height * spec.bytesPerPixel;
}

// The pixel bytes: v3 level by level (all faces of a level together), v2 face by face.
inline std::string pvrPixels(const PvrSpec& spec) {
    std::string pixels;
    const uint32_t outer = spec.version == 3 ? spec.levels : spec.faces;
    const uint32_t inner = spec.version == 3 ? spec.faces : spec.levels;
    for (uint32_t a = 0; a < outer; ++a) {
        for (uint32_t b = 0; b < inner; ++b) {
            const uint32_t level = spec.version == 3 ? a : b;
            const uint32_t face = spec.version == 3 ? b : a;
            const uint32_t w = spec.width >> level > 0 ? spec.width >> level : 1;
            const uint32_t h = spec.height >> level > 0 ? spec.height >> level : 1;
            pixels.append(pvrLevelBytes(spec, w, h), static_cast<char>(pvrFill(face, level)));
        }
    }
    return pixels;
}

inline std::string pvrFile(const PvrSpec& spec) {
    const std::string pixels = pvrPixels(spec);
    std::string header(52, '\0');
    if (spec.version == 2) {
        pvrPut(header, 0, 52);
        pvrPut(header, 4, spec.height);
        pvrPut(header, 8, spec.width);
        pvrPut(header, 12, spec.levels - 1);
        pvrPut(header, 16, static_cast<uint32_t>(spec.format) | (spec.faces == 6 ? 0x1000u : 0u));
        pvrPut(header, 20, static_cast<uint32_t>(pixels.size()));
        header.replace(44, 4, "PVR!");
        pvrPut(header, 48, spec.faces);
        return header + pixels;
    }
    pvrPut(header, 0, 0x03525650);
    pvrPut(header, 8, static_cast<uint32_t>(spec.format));
    pvrPut(header, 12, static_cast<uint32_t>(spec.format >> 32));
    pvrPut(header, 24, spec.height);
    pvrPut(header, 28, spec.width);
    pvrPut(header, 32, 1);
    pvrPut(header, 36, 1);
    pvrPut(header, 40, spec.faces);
    pvrPut(header, 44, spec.levels);
    pvrPut(header, 48, spec.metadata);
    return header + std::string(spec.metadata, 'm') + pixels;
}

}  // namespace Hollo3D::testing
