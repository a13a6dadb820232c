// Decoding from memory: format detection and wrappers, the software block decoders, the TGA loader
// and the container parsers, with hand-made files.

#include "engine/base/Configuration.h"
#include "engine/renderer/ETC1Decoder.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/S3TCDecoder.h"
#include "engine/renderer/TGALoader.h"
#include "engine/renderer/tests/ImageTestFiles.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace lumo2d {
namespace {

using PF = Texture2D::PixelFormat;
using testing::Bytes;
using testing::putLE32;

// Wraps the bytes as a gzip file. In the window bits, 15 is the largest window and the added 16
// asks zlib for a gzip header and trailer instead of its own.
Bytes gzip(const Bytes& in) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // compressBound() counts the zlib wrapper; the 64 extra bytes cover the larger gzip one. The
    // output therefore fits, and a single deflate() with Z_FINISH completes the stream.
    Bytes out(compressBound(in.size()) + 64);
    stream.next_in = const_cast<uint8_t*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// LMZ: "LMZ!", compression type 0 (zlib), version 2, reserved, the inflated length big-endian, zlib data.
Bytes lmz(const Bytes& in) {
    // Passed in as the buffer's capacity and changed by compress() to the length really written,
    // which is why the copy below stops at size and not at packed.end().
    uLongf size = compressBound(in.size());
    Bytes packed(size);
    compress(packed.data(), &size, in.data(), in.size());
    Bytes out = {'L', 'M', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    // Writes the length at offsets 12 to 15, highest byte first: 300 becomes 0, 0, 1, 44. The zlib
    // data starts at offset 16.
    for (int i = 3; i >= 0; --i) {
        out.push_back(static_cast<uint8_t>(in.size() >> (8 * i)));
    }
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<long>(size));
    return out;
}

// One opaque and one half-transparent pixel, so that the alpha handling takes part in the
// comparisons.
Bytes rgbaPng() {
    const std::array<uint8_t, 8> pixels = {10, 20, 30, 255, 200, 100, 50, 128};
    return testing::writePng(PNG_FORMAT_RGBA, 2, 1, pixels.data());
}

TEST(ImageDecode, DetectsWrappersAndFallsBackToTGA) {
    // Four zero bytes match no signature and are shorter than an 18-byte TGA header, so the load
    // fails after detection has given up.
    const Bytes zeros(4, 0);
    EXPECT_EQ(Image::detectFormat(zeros.data(), 4), Image::Format::UNKNOWN);
    Image unknown;
    EXPECT_FALSE(unknown.initWithImageData(zeros.data(), 4));

    const Bytes png = rgbaPng();
    Image plain;
    ASSERT_TRUE(plain.initWithImageData(png.data(), static_cast<int64_t>(png.size())));
    for (const Bytes& wrapped : {gzip(png), lmz(png)}) {
        Image image;
        ASSERT_TRUE(image.initWithImageData(wrapped.data(), static_cast<int64_t>(wrapped.size())));
        EXPECT_EQ(image.getFileType(), Image::Format::PNG);
        // Compared with the plain PNG's decoded pixels rather than the source array, because
        // decoding premultiplies the half-transparent pixel.
        EXPECT_EQ(testing::pixelsOf(image), testing::pixelsOf(plain));
    }
}

TEST(ImageDecode, PngFormatsAndPremultiplication) {
    // A palette with a tRNS chunk becomes RGBA8888 and is premultiplied.
    const std::array<uint8_t, 8> colormap = {200, 100, 50, 128, 0, 0, 0, 255};
    const std::array<uint8_t, 2> indices = {0, 1};
    const Bytes palette = testing::writePng(PNG_FORMAT_RGBA_COLORMAP, 2, 1, indices.data(), colormap.data(), 2);
    // The colour type follows 8 signature bytes, 8 of chunk length and type, 8 of width and height
    // and 1 of bit depth. This makes sure the writer really produced a palette image.
    ASSERT_EQ(palette[25], 3);  // colour type: palette
    Image image;
    ASSERT_TRUE(image.initWithImageData(palette.data(), static_cast<int64_t>(palette.size())));
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    // Alpha 128 halves the first colour: 200, 100, 50 become 100, 50, 25. The opaque entry is
    // unchanged.
    EXPECT_EQ(testing::pixelsOf(image), (Bytes{100, 50, 25, 128, 0, 0, 0, 255}));

    const std::array<uint16_t, 4> grey16 = {0x1234, 0xFFFF, 0, 0x8000};
    const std::array<uint8_t, 4> greyAlpha = {90, 10, 200, 255};
    // An empty pixels list means that just the data length is checked. The 16-bit grey row uses
    // this: four pixels must come out as four bytes. The grey-alpha row keeps 90 beside alpha 10,
    // which shows it is not premultiplied.
    struct Row {
        Bytes file;
        PF format;
        Bytes pixels;
    };
    const std::vector<Row> rows = {
        {testing::writePng(PNG_FORMAT_LINEAR_Y, 4, 1, grey16.data()), PF::I8, {}},
        {testing::writePng(PNG_FORMAT_GA, 2, 1, greyAlpha.data()), PF::AI88, {90, 10, 200, 255}},
    };
    for (const Row& row : rows) {
        Image decoded;
        ASSERT_TRUE(decoded.initWithImageData(row.file.data(), static_cast<int64_t>(row.file.size())));
        EXPECT_EQ(decoded.getRenderFormat(), row.format);
        EXPECT_FALSE(decoded.hasPremultipliedAlpha());
        if (!row.pixels.empty()) {
            EXPECT_EQ(testing::pixelsOf(decoded), row.pixels);
        } else {
            EXPECT_EQ(decoded.getDataLen(), 4);
        }
    }
}

// Decodes a single block into 16 packed pixels, four to a row. The two colours and the 2-bit
// indices are laid out little-endian, as in a file; the 64 alpha bits are passed separately. Mode
// is 1, 3 or 5, for DXT1, DXT3 and DXT5.
std::array<uint32_t, 16> s3tcBlock(uint16_t c0, uint16_t c1, uint32_t indices, uint64_t alpha, int mode) {
    const uint8_t colour[8] = {static_cast<uint8_t>(c0),
                               static_cast<uint8_t>(c0 >> 8),
                               static_cast<uint8_t>(c1),
                               static_cast<uint8_t>(c1 >> 8),
                               static_cast<uint8_t>(indices),
                               static_cast<uint8_t>(indices >> 8),
                               static_cast<uint8_t>(indices >> 16),
                               static_cast<uint8_t>(indices >> 24)};
    std::array<uint32_t, 16> out{};
    decodeS3TCBlock(out.data(), 4, colour, alpha, mode);
    return out;
}

TEST(ImageDecode, S3TCBlocks) {
    // 0xAA repeats index 2. The first colour is larger than the second, which selects the
    // four-colour table, so each pixel is about two thirds white. Alpha sits in the top byte.
    EXPECT_EQ(s3tcBlock(0xFFFF, 0, 0xAAAAAAAA, 0, 1)[5], 162u | (167u << 8) | (162u << 16) | (255u << 24));
    // With the first colour not larger than the second, the table has three colours and index 3
    // means transparent black.
    EXPECT_EQ(s3tcBlock(0, 0xFFFF, 0xFFFFFFFF, 0, 1)[5], 0u);
    // DXT3 stores 4 bits of alpha per pixel, lowest first: 0xF widens to 255 and 0x1 to 17.
    const auto dxt3 = s3tcBlock(0, 0, 0, 0x1F, 3);
    EXPECT_EQ(dxt3[0] >> 24, 255u);
    EXPECT_EQ(dxt3[1] >> 24, 17u);
    // The end values are 255 and 0, and the 3-bit codes start at bit 16. As the first is larger,
    // code 7 is one seventh of the way up from 0: 255 / 7 gives 36.
    EXPECT_EQ(s3tcBlock(0, 0, 0, 0xFF | (7ull << 16), 5)[0] >> 24, 36u);
    // Now the first end value is the smaller, so codes 6 and 7 stand for the constants 0 and 255.
    // They belong to the first two pixels, at bits 16 and 19.
    const auto dxt5 = s3tcBlock(0, 0, 0, 0xFF00 | (6ull << 16) | (7ull << 19), 5);
    EXPECT_EQ(dxt5[0] >> 24, 0u);
    EXPECT_EQ(dxt5[1] >> 24, 255u);

    // The picture is smaller than one block; writing all 16 texels would overrun the four-pixel
    // buffer.
    const Bytes blocks(16, 0xFF);
    std::array<uint32_t, 4> small{};
    decodeS3TC(blocks.data(), small.data(), 2, 2, 1);
    EXPECT_EQ(small, (std::array<uint32_t, 4>{}));
}

TEST(ImageDecode, PKMHeaderWidths) {
    // Big-endian pairs from offset 8: the padded width and height, 32, then the real ones, 30.
    // Padding must reach the next multiple of 4, so 30 goes with 32, and the 34 tried below is too
    // wide.
    Bytes header = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 32, 0, 32, 0, 30, 0, 30};
    EXPECT_TRUE(isValidPKMHeader(header.data()));
    header[9] = 34;
    EXPECT_FALSE(isValidPKMHeader(header.data()));
}

// One loader case. The pixels are compared when status is TGA_OK; for the error cases they stay
// empty.
struct TgaCase {
    const char* name;
    Bytes file;
    int status;
    Bytes pixels;
};

TEST(ImageDecode, TGALoader) {
    Bytes raw = testing::tgaHeader(2, 1, 1, 24);
    // TGA stores blue first, so the loader must return 30, 20, 10.
    raw.insert(raw.end(), {10, 20, 30});
    Bytes run = testing::tgaHeader(10, 4, 1, 32);
    // The top bit of 0x83 marks a run and the low seven bits hold its length minus one, so this
    // repeats one BGRA pixel four times.
    run.insert(run.end(), {0x83, 1, 2, 3, 4});
    Bytes withId = testing::tgaHeader(2, 1, 1, 24);
    // Byte 0 is the length of an id field between header and pixels. Without skipping it, the
    // letters would be read as a colour.
    withId[0] = 3;
    withId.insert(withId.end(), {'a', 'b', 'c', 10, 20, 30});
    Bytes shortRun = testing::tgaHeader(10, 2, 1, 24);
    shortRun.insert(shortRun.end(), {0x01, 1, 2, 3});  // a raw packet of two pixels, one present
    // Descriptor bit 0x20 says that the top row comes first. The loader reverses the rows of such
    // a file, so 1, 2 becomes 2, 1.
    Bytes flipped = testing::tgaHeader(3, 1, 2, 8, 0x20);
    flipped.insert(flipped.end(), {1, 2});
    // A few bytes announcing a 300 MB picture (found by fuzzing: seconds and the memory, for nothing).
    Bytes hugeRun = testing::tgaHeader(10, 8738, 8738, 32);
    // Each 0xFF packet is the longest run, 128 pixels, so these ten bytes make 256 pixels of about
    // 76 million.
    hugeRun.insert(hugeRun.end(), {0xFF, 1, 2, 3, 4, 0xFF, 1, 2, 3, 4});
    const std::vector<TgaCase> cases = {
        {"raw", raw, TGA_OK, {30, 20, 10}},
        {"run", run, TGA_OK, {3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 4}},
        {"image id skipped", withId, TGA_OK, {30, 20, 10}},
        {"short run zeroed", shortRun, TGA_OK, {3, 2, 1, 0, 0, 0}},
        {"flipped", flipped, TGA_OK, {2, 1}},
        {"indexed", testing::tgaHeader(1, 1, 1, 8), TGA_ERROR_INDEXED_COLOR, {}},
        {"type 11", testing::tgaHeader(11, 1, 1, 8), TGA_ERROR_COMPRESSED_FILE, {}},
        {"deep run", testing::tgaHeader(10, 1, 1, 64), TGA_ERROR_COMPRESSED_FILE, {}},
        {"short raw", testing::tgaHeader(2, 2, 2, 32), TGA_ERROR_READING_FILE, {}},
        {"run larger than its bytes make", hugeRun, TGA_ERROR_READING_FILE, {}},
        {"short header", Bytes(10, 0), TGA_ERROR_MEMORY, {}},
        {"zero width", testing::tgaHeader(2, 0, 1, 32), TGA_ERROR_MEMORY, {}},
    };
    for (const TgaCase& c : cases) {
        TGAImage* tga = loadTGABuffer(c.file.data(), static_cast<int64_t>(c.file.size()));
        // Bad input too yields a structure, with the error in its status. The caller owns both it
        // and its pixel buffer and releases them with free(), which accepts a null buffer.
        ASSERT_NE(tga, nullptr);
        EXPECT_EQ(tga->status, c.status) << c.name;
        if (c.status == TGA_OK) {
            EXPECT_EQ(Bytes(tga->imageData, tga->imageData + c.pixels.size()), c.pixels) << c.name;
        }
        std::free(tga->imageData);
        std::free(tga);
    }
}

TEST(ImageDecode, SixteenBitTGAWordsBecomeRGB5A1) {
    Bytes file = testing::tgaHeader(2, 2, 1, 16);
    // The words are 0x801F and 0x7C00, low byte first. Moving alpha from the top bit to the bottom
    // shifts the colours up by one: 0x801F becomes 0x003F and 0x7C00 becomes 0xF800.
    file.insert(file.end(), {0x1F, 0x80, 0x00, 0x7C});  // A1R5G5B5: opaque blue, transparent red
    Image image;
    ASSERT_TRUE(image.initWithImageData(file.data(), static_cast<int64_t>(file.size())));
    EXPECT_EQ(image.getRenderFormat(), PF::RGB5A1);
    const auto* words = reinterpret_cast<const uint16_t*>(image.getData());
    EXPECT_EQ(words[0], 0x003F);
    EXPECT_EQ(words[1], 0xF800);
}

// Builds a one-level version 2 file: a 52-byte header with height before width, then filler
// pixels. The length field matches the data, for example 8 * 8 * 4 / 8 = 32 bytes at 4 bits per
// pixel.
Bytes pvrV2(int width, int height, uint32_t pixelType, int bpp) {
    Bytes bytes(52, 0);
    putLE32(bytes, 0, 52);
    putLE32(bytes, 4, static_cast<uint32_t>(height));
    putLE32(bytes, 8, static_cast<uint32_t>(width));
    putLE32(bytes, 16, pixelType);
    const uint32_t length = static_cast<uint32_t>(width * height * bpp / 8);
    putLE32(bytes, 20, length);
    std::memcpy(bytes.data() + 44, "PVR!", 4);
    bytes.resize(52 + length, 0x11);
    return bytes;
}

// Builds a square version 3 file of 8-bit RGBA. The level count is written as given and not
// checked against the data, so a test can claim more levels than the file holds.
Bytes pvrV3(uint32_t flags, uint32_t levels, int size) {
    Bytes bytes(52, 0);
    putLE32(bytes, 0, 0x03525650);
    putLE32(bytes, 4, flags);
    putLE32(bytes, 8, 0x61626772);
    putLE32(bytes, 12, 0x08080808);
    putLE32(bytes, 24, static_cast<uint32_t>(size));
    putLE32(bytes, 28, static_cast<uint32_t>(size));
    putLE32(bytes, 44, levels);
    // Twice the first level's bytes; a full mipmap chain needs less than that.
    bytes.resize(52 + static_cast<size_t>(size * size * 4 * 2), 0x22);
    return bytes;
}

class ImageContainerTest : public testing::RecordingGLFixture {
protected:
    // Replaces the reported extensions. The old configuration has to go first and the string be
    // set before gathering, or the images would be decoded by the earlier capabilities.
    void gpu(const char* extensions) {
        Configuration::destroyInstance();
        gl.setString(GL_EXTENSIONS, extensions);
        Configuration::getInstance()->gatherGPUInfo();
    }
};

TEST_F(ImageContainerTest, PVR) {
    // The sides are no power of two. The same bytes are refused at first and accepted once the
    // driver reports the PVRTC extension.
    const Bytes npot = pvrV2(100, 100, 0x12, 32);
    Image without;
    EXPECT_FALSE(without.initWithImageData(npot.data(), static_cast<int64_t>(npot.size())));
    gpu("GL_IMG_texture_compression_pvrtc");
    Image with;
    ASSERT_TRUE(with.initWithImageData(npot.data(), static_cast<int64_t>(npot.size())));
    EXPECT_FALSE(with.isPremultipliedAlphaKnown());
    EXPECT_EQ(with.getMipmaps()[0].len, 100 * 100 * 4);

    const Bytes pvrtc = pvrV2(8, 8, 0x19, 4);
    Image compressed;
    ASSERT_TRUE(compressed.initWithImageData(pvrtc.data(), static_cast<int64_t>(pvrtc.size())));
    ASSERT_EQ(compressed.getNumberOfMipmaps(), 1);
    EXPECT_EQ(compressed.getMipmaps()[0].len, 32);

    Image premultiplied;
    // Flag 2 marks the colours as premultiplied. The header claims 40 levels for an 8x8 picture,
    // and the parser must keep the count within MIPMAP_MAX.
    const Bytes v3 = pvrV3(2, 40, 8);
    ASSERT_TRUE(premultiplied.initWithImageData(v3.data(), static_cast<int64_t>(v3.size())));
    EXPECT_TRUE(premultiplied.hasPremultipliedAlpha());
    EXPECT_LE(premultiplied.getNumberOfMipmaps(), Image::MIPMAP_MAX);
}

TEST_F(ImageContainerTest, DDSLevelsAreDecodedWhetherOrNotS3TCIsReported) {
    const Bytes dds = testing::ddsFile(64, 7, "DXT1", 0x5A);
    for (const char* extensions : {"", "GL_EXT_texture_compression_s3tc"}) {
        gpu(extensions);
        Image image;
        ASSERT_TRUE(image.initWithImageData(dds.data(), static_cast<int64_t>(dds.size())));
        EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
        ASSERT_EQ(image.getNumberOfMipmaps(), 7);
        const MipmapInfo* levels = image.getMipmaps();
        for (int i = 0, side = 64; i < 7; ++i, side /= 2) {
            EXPECT_EQ(levels[i].len, side * side * 4);
        }
        // Levels 5 and 6 have sides 2 and 1, less than a block, and come out as zeros: 4 + 1
        // pixels of 4 bytes make 20. The range also requires the two levels to lie next to each
        // other. Level 4, a full 4x4 block, is decoded.
        EXPECT_EQ(Bytes(levels[5].address, levels[6].address + levels[6].len), Bytes(20, 0));
        EXPECT_NE(levels[4].address[0], 0);
    }
}

TEST_F(ImageContainerTest, KTXLevelsSkipTheirSizeField) {
    Bytes ktx(64, 0);
    ktx[1] = 'K', ktx[2] = 'T', ktx[3] = 'X';
    putLE32(ktx, 28, 0x8C92);
    putLE32(ktx, 36, 8);
    putLE32(ktx, 40, 8);
    putLE32(ktx, 56, 2);
    // After the 64-byte header, each level is a 4-byte size field and its blocks: four blocks of 8
    // bytes for 8x8, one for 4x4. The size fields stay zero here.
    ktx.resize(64 + 4 + 32 + 4 + 8, 0);
    ktx[64 + 4 + 32 + 4] = 0xFF;  // level 2's c0: 0x7FFF, every index 0
    ktx[64 + 4 + 32 + 4 + 1] = 0x7F;
    gpu("GL_AMD_compressed_ATC_texture");
    Image image;
    ASSERT_TRUE(image.initWithImageData(ktx.data(), static_cast<int64_t>(ktx.size())));
    ASSERT_EQ(image.getNumberOfMipmaps(), 2);
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    const auto* level1 = reinterpret_cast<const uint32_t*>(image.getMipmaps()[1].address);
    // Reading the second level four bytes too early would take both its colours from zero bytes
    // and give black, so this value proves that the size field was skipped.
    EXPECT_EQ(level1[0], 0xFFF8FFF8u);
}

TEST_F(ImageContainerTest, TruncatedAndLyingFilesFailOrStayInBounds) {
    gpu("GL_IMG_texture_compression_pvrtc GL_EXT_texture_compression_s3tc");
    // A bare header that claims 65535 x 65535 pixels with no data behind it.
    Bytes huge = testing::tgaHeader(2, 0xFFFF, 0xFFFF, 32);
    Bytes hugeDds = testing::ddsFile(4, 1, "DXT5");
    putLE32(hugeDds, 12, 65535);
    putLE32(hugeDds, 16, 65535);
    // A KTX whose internal format is none we know has no block size to check its bytes against
    // (found by fuzzing: a 77-byte file asked for a gigabyte).
    Bytes unknownKtx(64 + 4, 0);
    unknownKtx[1] = 'K', unknownKtx[2] = 'T', unknownKtx[3] = 'X';
    putLE32(unknownKtx, 36, 12288);
    putLE32(unknownKtx, 40, 12288);
    for (const Bytes& lie : {huge, hugeDds, unknownKtx}) {
        Image image;
        EXPECT_FALSE(image.initWithImageData(lie.data(), static_cast<int64_t>(lie.size())));
    }
    Bytes tga = testing::tgaHeader(10, 8, 8, 32);
    // Each group of five bytes is a run of six pixels, so the 40 bytes make 48 of the 64 pixels;
    // even the uncut file ends early.
    tga.insert(tga.end(), 40, 0x85);
    const std::vector<Bytes> files = {
        rgbaPng(),
        pvrV2(8, 8, 0x12, 32),
        pvrV2(8, 8, 0x19, 4),
        pvrV3(0, 4, 8),
        testing::ddsFile(16, 5, "DXT5"),
        testing::ddsFile(16, 5, "DXT1"),
        tga,
    };
    for (const Bytes& file : files) {
        // The fixed cuts fall just short of a TGA header (17), right after a PVR header (52) and
        // right after a DDS header (128). Cuts that are not shorter than the file are skipped.
        for (size_t cut :
             {size_t{0}, size_t{1}, size_t{17}, size_t{52}, size_t{128}, file.size() / 2, file.size() - 1}) {
            if (cut >= file.size()) {
                continue;
            }
            Bytes shortened(file.begin(), file.begin() + static_cast<long>(cut));
            // Asks for no spare capacity, so that a memory checker can notice a read past the last
            // byte.
            shortened.shrink_to_fit();
            Image image;
            // Success is allowed for a shortened file, but not a size taken from a broken header.
            // The largest picture is 16x16 in RGBA, 1024 bytes, and twice that leaves room for its
            // mipmaps.
            if (image.initWithImageData(shortened.data(), static_cast<int64_t>(shortened.size())) &&
                !image.isCompressed()) {
                EXPECT_LE(image.getDataLen(), int64_t{16} * 16 * 4 * 2);
            }
        }
    }
}

}  // namespace
}  // namespace lumo2d
