/*
 * Parses the fixed-size header of a PVR file into one structure for both versions and computes the
 * byte size of a stored level. The version decides which table maps the file's pixel type to an
 * engine format.
 */
#include "engine/renderer/PVRFormat.h"

#include "engine/renderer/BlockAlpha.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace lumo2d {

namespace {

using PF = Texture2D::PixelFormat;

const std::map<uint32_t, PF> kPVRv2Formats = {
    {0x10, PF::RGBA4444}, {0x11, PF::RGB5A1},   {0x12, PF::RGBA8888}, {0x13, PF::RGB565},
    {0x15, PF::RGB888},   {0x16, PF::I8},       {0x17, PF::AI88},     {0x18, PF::PVRTC2A},
    {0x19, PF::PVRTC4A},  {0x1A, PF::BGRA8888}, {0x1B, PF::A8},
};

const std::map<uint64_t, PF> kPVRv3Formats = {
    {0, PF::PVRTC2},
    {1, PF::PVRTC2A},
    {2, PF::PVRTC4},
    {3, PF::PVRTC4A},
    {0x0808080861726762ULL, PF::BGRA8888},
    {0x0808080861626772ULL, PF::RGBA8888},
    {0x0404040461626772ULL, PF::RGBA4444},
    {0x0105050561626772ULL, PF::RGB5A1},
    {0x0005060500626772ULL, PF::RGB565},
    {0x0008080800626772ULL, PF::RGB888},
    {0x0000000800000061ULL, PF::A8},
    {0x000000080000006CULL, PF::I8},
    {0x000008080000616CULL, PF::AI88},
};

// Key is deduced from both arguments, so their types must agree; this is why the version 2 caller
// casts its 64-bit pixel type down.
template <typename Key>
PF pvrFormatOf(const std::map<Key, PF>& table, Key key) {
    auto row = table.find(key);
    // A pixel type without a row is not an error here: readPVRHeader still succeeds, and the
    // caller has to look for NONE.
    return row != table.end() ? row->second : PF::NONE;
}

}  // namespace

bool readPVRHeader(const unsigned char* data, int64_t dataLen, PVRFileHeader& header) {
    using blockalpha::readLE32;
    // Every fixed-offset read below stays inside the 52 bytes checked here.
    if (data == nullptr || dataLen < kPVRHeaderSize) {
        return false;
    }
    // Clears what an earlier use left behind. Version 2 relies on it too, as it leaves depth,
    // surfaces and dataOffset at their defaults.
    header = PVRFileHeader{};
    if (std::memcmp(data + 44, "PVR!", 4) == 0) {
        header.version = 2;
        header.height = readLE32(data + 4);
        header.width = readLE32(data + 8);
        // The stored count leaves out the base level, so 0 gives 1 level.
        header.mipLevels = readLE32(data + 12) + 1;
        header.flags = readLE32(data + 16);
        header.dataLength = readLE32(data + 20);
        header.pixelType = header.flags & 0xFF;
        header.faces = (header.flags & kPVRv2CubeMapFlag) != 0 ? 6 : 1;
        header.format = pvrFormatOf(kPVRv2Formats, static_cast<uint32_t>(header.pixelType));
        if (header.mipLevels == 0) {
            header.mipLevels = UINT32_MAX;  // the count wrapped; no file stores that many
        }
        return true;
    }
    if (readLE32(data) != 0x03525650) {
        return false;
    }
    const int64_t metadata = readLE32(data + 48);
    // Subtracting on the right keeps the sum out of the test. With 100 bytes of data, up to 48
    // bytes of metadata pass; exactly 48 gives a dataOffset of 100 and a dataLength of 0.
    if (metadata > dataLen - kPVRHeaderSize) {
        return false;
    }
    header.version = 3;
    header.flags = readLE32(data + 4);
    header.pixelType = blockalpha::readLE64(data + 8);
    header.format = pvrFormatOf(kPVRv3Formats, header.pixelType);
    header.height = readLE32(data + 24);
    header.width = readLE32(data + 28);
    header.depth = readLE32(data + 32);
    header.surfaces = readLE32(data + 36);
    header.faces = readLE32(data + 40);
    header.mipLevels = readLE32(data + 44);
    header.dataOffset = kPVRHeaderSize + metadata;
    header.dataLength = dataLen - header.dataOffset;
    return true;
}

// A compressed block takes 8 bytes and covers 8 x 4 pixels in the PVRTC2 formats, 4 x 4 in the
// PVRTC4 ones. A 4 x 4 PVRTC4 level is one block by division but counts as 2 x 2, so 32 bytes.
int64_t pvrLevelSize(PF format, int64_t width, int64_t height) {
    if (format == PF::PVRTC2 || format == PF::PVRTC2A) {
        return std::max<int64_t>(width / 8, 2) * std::max<int64_t>(height / 4, 2) * 8;
    }
    if (format == PF::PVRTC4 || format == PF::PVRTC4A) {
        return std::max<int64_t>(width / 4, 2) * std::max<int64_t>(height / 4, 2) * 8;
    }
    // The product is taken in 64 bits before dividing: 3 x 3 pixels of 16 bits are 144 bits, or 18
    // bytes.
    return width * height * Texture2D::getBitsPerPixelForFormat(format) / 8;
}

}  // namespace lumo2d
