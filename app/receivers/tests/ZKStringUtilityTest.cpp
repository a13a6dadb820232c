/*
 * Pins down the text helpers with tables of inputs and expected results: file kinds, thumbnail
 * names, hex numbers and IP addresses. Most tests loop over such a table and print the failing
 * text, so a new case usually needs one more row. Several rows fix odd but relied-on answers, such
 * as one value standing for both an error and a real address.
 */
#include "app/receivers/NetworkUtility.h"
#include "app/receivers/ZKStringUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Bits of the file kinds a text passes.
constexpr unsigned None = 0;
// One bit per kind, so that a text belonging to several kinds can be written as a sum of bits.
constexpr unsigned Pdf = 1u << 0;
constexpr unsigned Word = 1u << 1;
constexpr unsigned Excel = 1u << 2;
constexpr unsigned Ppt = 1u << 3;
constexpr unsigned Pages = 1u << 4;
constexpr unsigned Numbers = 1u << 5;
constexpr unsigned Keynote = 1u << 6;
constexpr unsigned Picture = 1u << 7;
constexpr unsigned Movie = 1u << 8;
constexpr unsigned Audio = 1u << 9;

// Asks all ten predicates about one text and merges the answers. Comparing the whole mask also
// proves that the other kinds said no: "movie.RM" must give exactly Movie | Audio, which is 256 +
// 512 = 768.
unsigned kindsOf(const std::string& text) {
    using namespace ZKStringUtility;
    return (isExtPDFFile(text) ? Pdf : 0) | (isExtWordFile(text) ? Word : 0) | (isExtExcelFile(text) ? Excel : 0) |
           (isExtPPTFile(text) ? Ppt : 0) | (isExtPagesFile(text) ? Pages : 0) |
           (isExtNumbersFile(text) ? Numbers : 0) | (isExtKeynotesFile(text) ? Keynote : 0) |
           (isExtImageFile(text) ? Picture : 0) | (isMovieFile(text) ? Movie : 0) | (isAudioFile(text) ? Audio : 0);
}

}  // namespace

// A path, a file name or a bare extension names exactly the kinds its extension belongs to.
TEST(StringUtility, FileKindsFollowTheExtension) {
    // Case does not matter, the last dot decides, and text without a dot is taken as an extension
    // itself: "key" is Keynote, but "pdf.txt" is nothing.
    const struct {
        std::string text;
        unsigned kinds;
    } cases[] = {
        {"PDF", Pdf},
        {"pdf", Pdf},
        {"report.PDF", Pdf},
        {"/var/mobile/Documents/report.pdf", Pdf},
        {"pdf.txt", None},
        {"key", Keynote},
        {"document", None},
        {"", None},
        {"movie.RM", Movie | Audio},
        {"clip.rmvb", Movie},
        {"song.FLAC", Audio},
        {"letter.docx", Word},
        {"sheet.xls", Excel},
        {"slides.PPTX", Ppt},
        {"essay.pages", Pages},
        {"budget.numbers", Numbers},
        {"photo.jpeg", Picture},
        {"scan.Png", Picture},
        {"holiday.v2/clip", None},  // the dot belongs to the folder
        {"holiday.v2/clip.mkv", Movie},
        {"archive.pdf.zip", None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kindsOf(c.text), c.kinds) << '"' << c.text << '"';
    }
    // The list sizes are fixed here, so adding or removing a type means changing these numbers
    // too.
    EXPECT_EQ(ZKStringUtility::allowedMovieFileTypes().size(), 20u);
    EXPECT_EQ(ZKStringUtility::allowedAudioFileTypes().size(), 15u);
}

TEST(StringUtility, ThumbnailPathKeepsTheExtensionLast) {
    EXPECT_EQ(ZKStringUtility::thumbnailPath("photo.jpg"), "photo_thumbnail.jpg");
    // The suffix goes before the last dot, so "c.d.png" keeps "c.d" whole.
    EXPECT_EQ(ZKStringUtility::thumbnailPath("/a.b/c.d.png"), "/a.b/c.d_thumbnail.png");
    // The one dot belongs to the folder, so the name has no extension and the suffix goes at the
    // end. The underscore is added by the function, not by the caller.
    EXPECT_EQ(ZKStringUtility::thumbnailPathWithSuffix("dir.x/photo", "small"), "dir.x/photo_small");
}

// Leading white space and one 0x or 0X are skipped, then digits are read up to the first character
// that is not one: "1Fzz" gives 0x1F. Larger values stop at 0xFFFFFFFF, and text without a leading
// number gives 0, the same as a real zero.
TEST(StringUtility, HexIntValueReadsTheLeadingNumber) {
    const struct {
        std::string text;
        uint32_t value;
    } cases[] = {
        {"ff", 0xFF},
        {"  \n0x1A", 0x1A},
        {"0X00800000", 0x00800000},
        {"1Fzz", 0x1F},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"100000000", 0xFFFFFFFF},
        {"ffffffffffffffffffffffff1", 0xFFFFFFFF},  // wider than 64 bits must not wrap
        {"zz", 0},
        {"", 0},
        {"0x", 0},
        {"0xg1", 0},
        {"-1", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZKStringUtility::hexIntValue(c.text), c.value) << '"' << c.text << '"';
    }
}

// isValidIPv4Address has always answered like isValidIPAddress, IPv6 included.
TEST(StringUtility, AddressChecksTakeBothFamilies) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"192.168.1.2", true}, {"::1", true},         {"fe80::1:2", true},       {"0.0.0.0", true},
        {"1.2.3", false},      {"256.1.1.1", false},  {"1.2.3.4 ", false},       {"", false},
        {"abc", false},        {"0x7f.0.0.1", false}, {"1.2.3.4\0junk"s, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZKStringUtility::isValidIPAddress(c.text), c.valid) << c.text;
        EXPECT_EQ(ZKStringUtility::isValidIPv4Address(c.text), c.valid) << c.text;
    }
}

TEST(StringUtility, RemovingEndingCharOnlyWhenANulIsInside) {
    EXPECT_EQ(ZKStringUtility::stringByRemovingEndingChar("abc"), "abc");
    EXPECT_EQ(ZKStringUtility::stringByRemovingEndingChar("abc\0"s), "abc");
    // The NUL itself stays; what goes is the last character, here the "d".
    EXPECT_EQ(ZKStringUtility::stringByRemovingEndingChar("hello\0world"s), "hello\0worl"s);
    // The last character takes two bytes in UTF-8. Dropping one byte would leave half a character
    // behind.
    EXPECT_EQ(ZKStringUtility::stringByRemovingEndingChar("a\0\xC3\xA9"s), "a\0"s);  // all of "é"
    EXPECT_EQ(ZKStringUtility::stringByRemovingEndingChar(""), "");
}

// 0xFFFFFFFF stands both for the broadcast address and for junk; callers rely on it.
TEST(StringUtility, UnsignedIntFromIPAddressIsHostOrder) {
    const struct {
        std::string text;
        uint32_t value;
    } cases[] = {
        {"192.168.1.2", 0xC0A80102},    {"255.255.255.255", 0xFFFFFFFF},
        {"junk", 0xFFFFFFFF},           {"", 0xFFFFFFFF},
        {"10.1", 0x0A000001},           {"0x7f.1", 0x7F000001},
        {"010.0.0.1", 0x08000001},      {"1.2.3.256", 0xFFFFFFFF},
        {"1.2.3.4\0junk"s, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetworkUtility::unsignedIntFromIPAddres(c.text), c.value) << '"' << c.text << '"';
    }
}
