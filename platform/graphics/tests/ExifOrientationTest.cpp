// The EXIF reader finds the orientation tag in well-formed blocks and gives 0 for malformed ones
// without reading outside the file.

#include "platform/foundation/Data.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ExifOrientation.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// The big-endian length counts its own two bytes but not the marker: a body of 14 bytes is written
// as 00 10.
std::string segment(uint8_t marker, const std::string& body) {
    size_t length = body.size() + 2;
    return "\xFF"s + char(marker) + char(length >> 8) + char(length & 0xFF) + body;
}

// A little-endian TIFF block with one IFD entry.
std::string tiff(uint32_t ifdOffset, uint16_t count, uint16_t type, uint16_t value, uint16_t magic = 42) {
    // Low byte first, so the tag 0x0112 becomes 12 01.
    auto u16 = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    auto u32 = [&](uint32_t v) { return u16(uint16_t(v & 0xFFFF)) + u16(uint16_t(v >> 16)); };
    // The entry count follows the 8-byte header directly, so 8 is the offset that matches this
    // layout. A 16-bit value fills the first half of its 4-byte field, and the closing zero says
    // that no further IFD follows.
    return "II"s + u16(magic) + u32(ifdOffset) + u16(count) + u16(0x0112) + u16(type) + u32(1) + u16(value) + u16(0) +
           u32(0);
}

// The s suffix keeps the two NULs that belong to the identifier.
std::string exif(const std::string& tiffBlock) {
    return segment(0xE1, "Exif\0\0"s + tiffBlock);
}

// Reads from a buffer of exactly the file's size, so that the sanitizers see any read past its end.
int orientationOf(const std::string& file) {
    plat::Data exact(file.begin(), file.end());
    return plat::readExifOrientation(exact.data(), exact.size());
}

// Most malformed cases change one thing about the block tiff(8, 1, 3, 6), which reads as 6, so a
// wrong result points at one check.
TEST(ExifOrientation, ReadsWellFormedBlocksAndRefusesMalformedOnes) {
    const std::string soi = "\xFF\xD8"s;
    const std::string jfif = segment(0xE0, "JFIF\0\1\1\0\0\1\0\1\0\0"s);
    // Uses the same marker as EXIF, so the reader has to tell the two apart by the identifier.
    const std::string xmp = segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>"s);
    // Starts the compressed image data, where the search for metadata has to stop.
    const std::string sos = segment(0xDA, "\1\1\0\0?\0"s);
    // Written out by hand because tiff() is little-endian: one entry of type 3 holding the value
    // 3.
    const std::string big = "MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x03\0\0\0\0\0\0"s;
    struct Case {
        std::string name;
        std::string file;
        int expected;
    };
    // The offset 0xFFFFFFF0 lies so near 2^32 that a small addition in 32 bits would wrap back
    // into range. Cutting at 20 bytes keeps the 12 bytes before the TIFF block and its 8-byte
    // header, so the entry count is already gone.
    const Case cases[] = {
        {"little-endian", soi + jfif + exif(tiff(8, 1, 3, 6)), 6},
        {"big-endian", soi + exif(big), 3},
        {"after an XMP block and fill bytes", soi + xmp + "\xFF\xFF"s + exif(tiff(8, 1, 3, 8)), 8},
        {"after the image data", soi + sos + exif(tiff(8, 1, 3, 6)), 0},
        {"IFD beyond the block", soi + exif(tiff(0xFFFFFFF0, 1, 3, 6)), 0},
        {"more entries than the block holds", soi + exif(tiff(8, 0xFFFF, 3, 6)), 0},
        {"tag of type LONG", soi + exif(tiff(8, 1, 4, 6)), 0},
        {"value out of range", soi + exif(tiff(8, 1, 3, 9)), 0},
        {"not TIFF", soi + exif(tiff(8, 1, 3, 6, 43)), 0},
        {"segment longer than the file", (soi + exif(tiff(8, 1, 3, 6))).substr(0, 20), 0},
        {"segment length below 2", soi + "\xFF\xE1\0\1"s + exif(tiff(8, 1, 3, 6)), 0},
        {"TIFF header cut short", soi + segment(0xE1, "Exif\0\0II*\0"s), 0},
        {"not a JPEG", exif(tiff(8, 1, 3, 6)), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orientationOf(c.file), c.expected) << c.name;
    }
}

// The original date sits in the Exif sub-block that IFD0 points to; exiftool writes it.
TEST(ExifOrientation, ReadsTheOriginalDateThatExiftoolWrote) {
    TestHome home;
    auto file = home.path() / "dated.jpg";
    ASSERT_EQ(support::runProcess({"convert", "-size", "8x8", "xc:red", file.string()}).exitCode, 0);
    // The # makes exiftool take 6 as the raw value instead of a description.
    auto tagged = support::runProcess({"exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2001:02:03 04:05:06",
                                       "-Orientation#=6", file.string()});
    ASSERT_EQ(tagged.exitCode, 0) << tagged.err;
    auto bytes = plat::files::readFile(file).value_or(plat::Data{});
    EXPECT_EQ(plat::readExifDateTimeOriginal(bytes.data(), bytes.size()), "2001:02:03 04:05:06");
    EXPECT_EQ(plat::readExifOrientation(bytes.data(), bytes.size()), 6);

    // Carries an orientation but no Exif sub-block, so the date must be absent and not an empty
    // string.
    const std::string undated = "\xFF\xD8"s + exif(tiff(8, 1, 3, 6));
    plat::Data exact(undated.begin(), undated.end());
    EXPECT_EQ(plat::readExifDateTimeOriginal(exact.data(), exact.size()), std::nullopt);
}

}  // namespace
