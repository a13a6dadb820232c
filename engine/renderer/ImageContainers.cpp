// The parsers of GPU containers: PVR (versions 2 and 3), ETC1 in PKM, S3TC in DDS and ATITC in KTX.
// Compressed levels stay compressed when GL can take them, else they are expanded in software.

#include "engine/base/Configuration.h"
#include "engine/renderer/ATITCDecoder.h"
#include "engine/renderer/BlockAlpha.h"
#include "engine/renderer/ETC1Decoder.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/ImageLimits.h"
#include "engine/renderer/PVRFormat.h"
#include "engine/renderer/S3TCDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lumo2d {

namespace {

using PF = Texture2D::PixelFormat;
using blockalpha::readLE32;

constexpr int64_t kDDSHeaderSize = 128;
constexpr int64_t kKTXHeaderSize = 64;

bool hasTableRow(PF format) {
    return Texture2D::getPixelFormatInfoMap().count(format) != 0;
}

// Subtracting 1 and masking clears the lowest set bit: 8 & 7 is 0, while 12 & 11 leaves 8. Zero
// would pass that test too, hence the separate check.
bool isPowerOfTwo(uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

// blockSize counts pixels per block, not bytes, and the other two count blocks. With a blockSize
// of 1, as for formats outside PVRTC, they are plain pixel counts.
struct LevelShape {
    int blockSize;
    int64_t across;
    int64_t down;
};

// Block geometry of one PVR level; blocks are at least 2 each way.
LevelShape pvrLevelShape(PF format, int64_t width, int64_t height) {
    LevelShape shape{1, width, height};
    if (format == PF::PVRTC2 || format == PF::PVRTC2A) {
        // A block covers 8 x 4 pixels here and 4 x 4 in the branch below, which is where 32 and 16
        // come from.
        shape = {32, width / 8, height / 4};
    } else if (format == PF::PVRTC4 || format == PF::PVRTC4A) {
        shape = {16, width / 4, height / 4};
    }
    // A 4 x 4 PVRTC4 level would come to one block, but is raised to 2 x 2 blocks and so takes
    // four times the bytes.
    shape.across = std::max<int64_t>(shape.across, 2);
    shape.down = std::max<int64_t>(shape.down, 2);
    return shape;
}

// A compressed level's bytes: ((w + 3) / 4) x ((h + 3) / 4) blocks.
int64_t blockLevelSize(int64_t width, int64_t height, int blockSize) {
    // Rounding up gives partly covered blocks their full size: a 5 x 5 level with 8-byte blocks
    // has 2 x 2 of them, 32 bytes, and a 1 x 1 level still takes 8.
    return ((width + 3) / 4) * ((height + 3) / 4) * blockSize;
}

}  // namespace

// Each parser checks the header's version itself, so a version 2 file that the first one refuses
// is refused by the second as well.
bool Image::initWithPVRData(const unsigned char* data, int64_t dataLen) {
    return initWithPVRv2Data(data, dataLen) || initWithPVRv3Data(data, dataLen);
}

bool Image::initWithPVRv2Data(const unsigned char* data, int64_t dataLen) {
    PVRFileHeader header;
    if (!readPVRHeader(data, dataLen, header) || header.version != 2) {
        return false;
    }
    const Configuration* configuration = Configuration::getInstance();
    // Version 2 gives no word here on premultiplied alpha, so the image is marked as not knowing.
    // This comes before the checks and therefore stays set when they fail.
    m_premultipliedAlphaKnown = false;
    const uint32_t height = header.height;
    const uint32_t width = header.width;
    if (!isImageSizeAllowed(width, height)) {
        return false;
    }
    if (!configuration->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        return false;
    }
    // Nothing here expands these pixel types in software, so without PVRTC support in GL the load
    // has to fail.
    if (!configuration->supportsPVRTC() && (header.pixelType == 0x18 || header.pixelType == 0x19)) {
        return false;
    }
    if (header.format == PF::NONE || !hasTableRow(header.format)) {
        return false;
    }
    if (header.format == PF::BGRA8888 && !configuration->supportsBGRA8888()) {
        return false;
    }
    const int64_t available = dataLen - kPVRHeaderSize;
    // The header may claim more than the file holds, so the level walk is limited to the bytes
    // that are present.
    const int64_t pixelBytes = std::min<int64_t>(header.dataLength, available);
    return initWithPVRLevels(data + kPVRHeaderSize, available, pixelBytes, MIPMAP_MAX, header.format, width, height);
}

// Works in two passes, because level addresses exist only after the data is copied. The first pass
// measures the levels and leaves their addresses null; the second walks the same lengths over the
// image's own buffer.
bool Image::initWithPVRLevels(const unsigned char* pixels, int64_t available, int64_t pixelBytes, int wanted,
                              Texture2D::PixelFormat format, uint32_t width, uint32_t height) {
    const int bpp = Texture2D::getBitsPerPixelForFormat(format);
    MipmapInfo levels[MIPMAP_MAX];
    int count = 0;
    int64_t w = width, h = height, offset = 0;
    // Level 0 enters the loop even when pixelBytes is 0, so that the size check inside can refuse
    // it. Later levels need at least one byte left.
    for (; count < wanted && (count == 0 || offset < pixelBytes); ++count) {
        const LevelShape shape = pvrLevelShape(format, w, h);
        // For a 32 x 32 PVRTC4 level at 4 bits per pixel: 8 x 8 blocks of 16 * 4 / 8 = 8 bytes,
        // 512 in all.
        const int64_t size = shape.across * shape.down * (shape.blockSize * bpp / 8);
        if (count == 0 && size > pixelBytes) {
            return false;  // level 0 must be whole
        }
        // Cuts the last level to what remains. With 600 bytes, a 512-byte level 0 leaves 88 for a
        // level that needs 128, and the offset then reaches 600 and ends the loop.
        const int64_t taken = std::min(pixelBytes - offset, size);
        levels[count] = {nullptr, static_cast<int>(taken)};
        offset += taken;
        w = std::max<int64_t>(w / 2, 1);
        h = std::max<int64_t>(h / 2, 1);
    }
    // Copies everything in `available`, which for version 2 can reach beyond the bytes the levels
    // use.
    if (!copyData(pixels, available)) {
        return false;
    }
    for (int i = 0, at = 0; i < count; at += levels[i].len, ++i) {
        levels[i].address = m_data + at;
    }
    // Format and size are written only once the copy has succeeded, so a failure above leaves the
    // earlier values in place.
    m_renderFormat = format;
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    setMipmaps(levels, count);
    return true;
}

bool Image::initWithPVRv3Data(const unsigned char* data, int64_t dataLen) {
    PVRFileHeader header;
    if (!readPVRHeader(data, dataLen, header) || header.version != 3) {
        return false;
    }
    const Configuration* configuration = Configuration::getInstance();
    if (!configuration->supportsPVRTC() && header.pixelType <= 3) {
        return false;
    }
    if (header.format == PF::NONE || !hasTableRow(header.format)) {
        return false;
    }
    if (header.format == PF::BGRA8888 && !configuration->supportsBGRA8888()) {
        return false;
    }
    if (!isImageSizeAllowed(header.width, header.height)) {
        return false;
    }
    // The minimum is taken while the count is still unsigned, so a huge header value becomes
    // MIPMAP_MAX and not a negative int.
    const int wanted = static_cast<int>(std::min<uint32_t>(header.mipLevels, MIPMAP_MAX));
    // This bit marks colours already multiplied by alpha. Unlike version 2, this path leaves
    // m_premultipliedAlphaKnown as it is.
    if ((header.flags & 2) != 0) {
        m_hasPremultipliedAlpha = true;
    }
    // Both lengths are the header's data length, so only those bytes are copied, where version 2
    // copies all that follows its header.
    return initWithPVRLevels(data + header.dataOffset, header.dataLength, header.dataLength, wanted, header.format,
                             header.width, header.height);
}

bool Image::initWithETCData(const unsigned char* data, int64_t dataLen) {
    if (dataLen < kPKMHeaderSize || !isValidPKMHeader(data)) {
        return false;
    }
    const unsigned width = getPKMWidth(data);
    const unsigned height = getPKMHeight(data);
    if (!isImageSizeAllowed(width, height) || Configuration::getInstance()->supportsETC()) {
        return false;
    }
    // Each 4 x 4 block takes 8 bytes, so a 5 x 5 picture needs 4 blocks, 32 bytes after the
    // header. A shorter file is refused before the decoder reads any of it.
    const int64_t blocks = static_cast<int64_t>((width + 3) / 4) * ((height + 3) / 4);
    if (kPKMHeaderSize + blocks * 8 > dataLen) {
        return false;
    }
    const int64_t length = static_cast<int64_t>(width) * height * 3;
    auto* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
    if (pixels == nullptr) {
        return false;
    }
    // The decoder writes 3 bytes per pixel in rows of width * 3 with no padding, matching the
    // length above. A non-zero result means failure, and the buffer still belongs to this function
    // then.
    if (decodeETC1Image(data + kPKMHeaderSize, pixels, width, height, 3, width * 3) != 0) {
        std::free(pixels);
        return false;
    }
    setData(pixels, length);
    m_renderFormat = PF::RGB888;
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    return true;
}

namespace {

// Shared by DDS and KTX: the levels of one compressed buffer, kept or expanded to RGBA8888.
struct BlockLevels {
    const unsigned char* blocks;  // level 0's blocks
    int64_t available;            // bytes from `blocks` to the end
    int64_t width, height;
    // Must lie between 1 and MIPMAP_MAX: the level array has that many places, and the last
    // recorded level is read without asking whether there is one. Both callers clamp it.
    int wanted;
    int blockSize;
    // It is 0 for DDS, whose levels touch, and 4 for KTX, where a 4-byte size stands before each
    // level.
    int64_t gap;  // bytes between one level's blocks and the next's
    int mode;
    // Takes the blocks, the output pixels, width, height and mode, and must accept sides that are
    // not multiples of 4.
    void (*decode)(const uint8_t*, uint32_t*, int, int, int);
};

}  // namespace

namespace {

// Records the levels, copies them or expands them, and fills the image; false for a short level 0
// or blocks of unknown size.
bool initWithBlockLevels(Image& image, const BlockLevels& in, bool keepCompressed, PF compressedFormat) {
    // Blocks of no known size (an unknown format) would let any header claim any picture.
    if (in.blockSize <= 0) {
        return false;
    }
    struct Level {
        int64_t offset, size, width, height;
    };
    Level found[Image::MIPMAP_MAX];
    int count = 0;
    // A zero side counts as 1, as it does for the size given to the image at the end.
    int64_t w = std::max<int64_t>(in.width, 1), h = std::max<int64_t>(in.height, 1), offset = 0, decodedTotal = 0;
    // Tells whether the level before was larger than 1 x 1, so the 1 x 1 level is still recorded
    // and then ends the list. A 4 x 1 picture gives 4 x 1, 2 x 1 and 1 x 1.
    bool previousLarger = true;
    while (count < in.wanted && previousLarger) {
        const int64_t size = blockLevelSize(w, h, in.blockSize);
        if (offset + size > in.available) {
            // Level 0 must be whole; later levels are cut when kept, and end the list when expanded.
            if (count == 0) {
                return false;
            }
            // A decoder reads whole blocks, so a short level cannot be expanded. A kept one needs
            // only one byte left to be recorded.
            if (!keepCompressed || offset >= in.available) {
                break;
            }
        }
        found[count++] = {offset, std::min(size, in.available - offset), w, h};
        decodedTotal += w * h * 4;
        previousLarger = w > 1 || h > 1;
        offset += size + in.gap;
        w = std::max<int64_t>(w / 2, 1);
        h = std::max<int64_t>(h / 2, 1);
    }
    MipmapInfo levels[Image::MIPMAP_MAX];
    unsigned char* out = nullptr;
    if (keepCompressed) {
        // Runs to the end of the last level, gaps included, so offsets measured in the source hold
        // unchanged in the copy.
        const int64_t length = found[count - 1].offset + found[count - 1].size;
        out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(std::max<int64_t>(length, 1))));
        if (out == nullptr) {
            return false;
        }
        std::memcpy(out, in.blocks, static_cast<size_t>(length));
        image.setData(out, length);
        for (int i = 0; i < count; ++i) {
            levels[i] = {out + found[i].offset, static_cast<int>(found[i].size)};
        }
    } else {
        // Zeroed memory gives a defined value to pixels the decoder does not write.
        out = static_cast<unsigned char*>(std::calloc(1, static_cast<size_t>(decodedTotal)));
        if (out == nullptr) {
            return false;
        }
        image.setData(out, decodedTotal);
        // Expanded levels are packed without gaps, so they need an offset of their own: a 4 x 4
        // level fills 64 bytes and the 2 x 2 level starts at 64.
        int64_t at = 0;
        for (int i = 0; i < count; ++i) {
            const int width = static_cast<int>(found[i].width), height = static_cast<int>(found[i].height);
            in.decode(in.blocks + found[i].offset, reinterpret_cast<uint32_t*>(out + at), width, height, in.mode);
            const int64_t size = found[i].width * found[i].height * 4;
            levels[i] = {out + at, static_cast<int>(size)};
            at += size;
        }
    }
    image.setRenderFormat(keepCompressed ? compressedFormat : PF::RGBA8888);
    image.setSize(static_cast<int>(std::max<int64_t>(in.width, 1)), static_cast<int>(std::max<int64_t>(in.height, 1)));
    image.setMipmaps(levels, count);
    return true;
}

}  // namespace

bool Image::initWithS3TCData(const unsigned char* data, int64_t dataLen) {
    if (dataLen < kDDSHeaderSize) {
        return false;
    }
    // In a DDS header the height comes before the width. Offsets count from the start of the file,
    // including its 4-byte magic.
    const uint32_t height = readLE32(data + 12);
    const uint32_t width = readLE32(data + 16);
    if (width > kMaxImageSide || height > kMaxImageSide) {
        return false;
    }
    // Files without mipmaps may store 0 here; it is read as one level so that level 0 still loads.
    const uint32_t mipmaps = std::max<uint32_t>(readLE32(data + 28), 1);
    PF compressed = PF::NONE;
    int mode = 0;
    if (std::memcmp(data + 84, "DXT1", 4) == 0) {
        compressed = PF::S3TC_DXT1, mode = 1;
    } else if (std::memcmp(data + 84, "DXT3", 4) == 0) {
        compressed = PF::S3TC_DXT3, mode = 3;
    } else if (std::memcmp(data + 84, "DXT5", 4) == 0) {
        compressed = PF::S3TC_DXT5, mode = 5;
    }
    // GL takes the blocks only for a format with a row in the pixel-format table.
    const bool keep = Configuration::getInstance()->supportsS3TC() && compressed != PF::NONE && hasTableRow(compressed);
    const BlockLevels in{data + kDDSHeaderSize,
                         dataLen - kDDSHeaderSize,
                         width,
                         height,
                         static_cast<int>(std::min<uint32_t>(mipmaps, MIPMAP_MAX)),
                         mode == 1 ? 8 : 16,
                         0,
                         mode,
                         decodeS3TC};
    return initWithBlockLevels(*this, in, keep, compressed);
}

bool Image::initWithATITCData(const unsigned char* data, int64_t dataLen) {
    if (dataLen < kKTXHeaderSize) {
        return false;
    }
    const uint32_t internalFormat = readLE32(data + 28);
    const uint32_t width = readLE32(data + 36);
    const uint32_t height = readLE32(data + 40);
    const uint32_t mipmaps = std::max<uint32_t>(readLE32(data + 56), 1);
    // Held in 64 bits so that adding the header size to a length near the 32-bit limit cannot wrap
    // round and pass the check below.
    const int64_t keyValueLength = readLE32(data + 60);
    if (width > kMaxImageSide || height > kMaxImageSide || kKTXHeaderSize + keyValueLength + 4 > dataLen) {
        return false;
    }
    PF compressed = PF::NONE;
    // An internal format not matched below keeps blockSize 0, which makes initWithBlockLevels
    // refuse the file.
    int mode = 0, blockSize = 0;
    if (internalFormat == 0x8C92) {
        compressed = PF::ATC_RGB, mode = 1, blockSize = 8;
    } else if (internalFormat == 0x8C93) {
        compressed = PF::ATC_EXPLICIT_ALPHA, mode = 3, blockSize = 16;
    } else if (internalFormat == 0x87EE) {
        compressed = PF::ATC_INTERPOLATED_ALPHA, mode = 5, blockSize = 16;
    }
    const bool keep =
        Configuration::getInstance()->supportsATITC() && compressed != PF::NONE && hasTableRow(compressed);
    // The extra 4 bytes are the size field before level 0. With 32 bytes of key and value data,
    // the blocks start at 64 + 32 + 4 = 100.
    const int64_t start = kKTXHeaderSize + keyValueLength + 4;
    const BlockLevels in{data + start,
                         dataLen - start,
                         width,
                         height,
                         static_cast<int>(std::min<uint32_t>(mipmaps, MIPMAP_MAX)),
                         blockSize,
                         4,
                         mode,
                         decodeATITC};
    return initWithBlockLevels(*this, in, keep, compressed);
}

}  // namespace lumo2d
