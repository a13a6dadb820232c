/*
 * Checks the conversions between UTF-8, UTF-16 and wider units at two levels. The pointer-based
 * converters move their source and target pointers as they go, so the tests look at where both
 * stopped as well as at the result code. The string wrappers report only success, and the tests
 * pin down what each leaves in its output on failure: utf8ToUtf16 keeps the old text, utf16ToUtf8
 * empties it. A last test compares a large mixed text with iconv in both directions.
 */
#include "engine/base/ConvertUTF.h"
#include "engine/base/StringUtils.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace lumo2d;

namespace {

// Taking unsigned values lets bytes from 0x80 up be listed without a narrowing error where char is
// signed.
std::string bytes(std::initializer_list<unsigned> list) {
    std::string s;
    for (unsigned b : list) {
        s.push_back(static_cast<char>(b));
    }
    return s;
}

// Offers the strict converter exactly room units of target, then shrinks out to what was written.
// Since the converter advances src, consumed tells how many input bytes were used up before it
// stopped, on failure as well as on success.
ConversionResult toUtf16(const std::string& in, std::u16string& out, size_t room, size_t* consumed = nullptr) {
    out.assign(room, u'\0');
    const auto* src = reinterpret_cast<const UTF8*>(in.data());
    const UTF8* start = src;
    UTF16* dst = out.data();
    const ConversionResult r = convertUTF8toUTF16(&src, src + in.size(), &dst, dst + room, strictConversion);
    out.resize(static_cast<size_t>(dst - out.data()));
    if (consumed) {
        *consumed = static_cast<size_t>(src - start);
    }
    return r;
}

// Runs glibc's iconv over the whole input.
std::string iconvAll(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // One call is enough with this much room: ASCII doubles when it becomes UTF-16, and a UTF-16
    // unit of two bytes becomes at most three bytes of UTF-8.
    std::string out(in.size() * 4 + 16, '\0');
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// About 1 MB of ASCII, Latin, CJK, Hangul and emoji.
std::string mixedText() {
    const std::vector<std::string> pieces = {"Hello, world ",
                                             "caf\xC3\xA9 ",
                                             "\xE4\xB8\xAD\xE6\x96\x87 ",
                                             "\xEA\xB0\x80 ",
                                             "\xF0\x9F\x98\x80",
                                             "\xF0\x9F\x8E\xB2 ",
                                             "\n"};
    // The fixed seed gives the same text on every run, so a mismatch can be reproduced.
    std::mt19937 rng(42);
    std::string text;
    // Whole pieces are appended, so the text may end a little past 1 MB but never inside a
    // multi-byte sequence.
    while (text.size() < (1u << 20)) {
        text += pieces[rng() % pieces.size()];
    }
    return text;
}

}  // namespace

// Ill-formed sequences are rejected where they start; a cut sequence is "source exhausted".
TEST(Unicode, Utf8ToUtf16Results) {
    struct Case {
        std::string in;
        ConversionResult result;
        std::u16string out;
        size_t consumed;
    };
    const Case cases[] = {
        {bytes({0x41, 0xC0, 0x80}), sourceIllegal, u"A", 1},             // overlong
        {bytes({0xED, 0xA0, 0x80}), sourceIllegal, u"", 0},              // surrogate
        {bytes({0xF4, 0x90, 0x80, 0x80}), sourceIllegal, u"", 0},        // above U+10FFFF
        {bytes({0xE0, 0x9F, 0xBF}), sourceIllegal, u"", 0},              // overlong three bytes
        {bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), sourceIllegal, u"", 0},  // five-byte form
        {bytes({0xBF}), sourceIllegal, u"", 0},                          // lone continuation
        {bytes({0x41, 0xE4, 0xB8}), sourceExhausted, u"A", 1},           // cut inside a sequence
        {bytes({0xF0, 0x9F, 0x98, 0x80}), conversionOK, u"\xD83D\xDE00", 4},
        {bytes({0xEF, 0xBF, 0xBF, 0xC3, 0xA9}), conversionOK, u"\xFFFF\x00E9", 5},
    };
    for (const Case& c : cases) {
        std::u16string out;
        size_t consumed = 0;
        // Eight units are room enough for each of these inputs, so the result depends on the input
        // alone. For 41 C0 80 the A is written first and the source stops on C0, which gives one
        // byte consumed.
        EXPECT_EQ(toUtf16(c.in, out, 8, &consumed), c.result);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(consumed, c.consumed);
    }
}

// A full target stops before the sequence that does not fit, a pair included.
TEST(Unicode, Utf8ToUtf16StopsAtTargetEnd) {
    std::u16string out;
    size_t consumed = 0;
    // The emoji needs two UTF-16 units, but after the A only one of the two is left. Neither half
    // of the pair may be written, and the source must stay on the emoji so that a caller can go on
    // with a new target.
    EXPECT_EQ(toUtf16("A" + bytes({0xF0, 0x9F, 0x98, 0x80}), out, 2, &consumed), targetExhausted);
    EXPECT_EQ(out, u"A");
    EXPECT_EQ(consumed, 1u);
    EXPECT_EQ(toUtf16("AB", out, 1, &consumed), targetExhausted);
    EXPECT_EQ(out, u"A");
}

// Lenient mode writes a lone surrogate as it is instead of failing.
TEST(Unicode, Utf16ToUtf8LenientKeepsLoneSurrogates) {
    const std::u16string in =
        u"\xDC00"
        u"A";
    std::string out(8, '\0');
    const UTF16* src = in.data();
    auto* dst = reinterpret_cast<UTF8*>(out.data());
    EXPECT_EQ(convertUTF16toUTF8(&src, src + in.size(), &dst, dst + 8, lenientConversion), conversionOK);
    // U+DC00 comes out as the three bytes ED B0 80 by the ordinary three-byte pattern, followed by
    // 41 for the A.
    EXPECT_EQ(out.substr(0, 4), bytes({0xED, 0xB0, 0x80, 0x41}));
}

TEST(Unicode, Utf16ToUtf8ByteOrderMarksAndSurrogates) {
    struct Case {
        std::u16string in;
        bool ok;
        std::string out;
    };
    // A leading 0xFFFE marks swapped byte order, so the 0x4100 after it is read as 0x0041, an A.
    // The mark itself is left out of the output in either order. A surrogate without its partner
    // fails the whole text, even when valid characters come before it.
    const Case cases[] = {
        {u"\xFFFE\x4100", true, "A"},
        {u"\xFEFF\x0041", true, "A"},
        {u"\xDC00", false, ""},
        {u"A\xD83D", false, ""},
        {u"\xD83D"
         u"A",
         false, ""},
        {u"\xD83D\xDE00\x00E9\x4E2D", true, bytes({0xF0, 0x9F, 0x98, 0x80, 0xC3, 0xA9, 0xE4, 0xB8, 0xAD})},
        {u"", true, ""},
    };
    for (const Case& c : cases) {
        // The old content shows that the call replaces it in each case, with an empty string on
        // failure or for empty input.
        std::string out = "stale";
        EXPECT_EQ(utf16ToUtf8(c.in, out), c.ok);
        EXPECT_EQ(out, c.out);
    }
}

TEST(Unicode, Utf16ToUtf8StopsAtTargetEnd) {
    // The A takes one of the three bytes and U+4E2D needs three more, so conversion stops with
    // both pointers just behind the A.
    const std::u16string in = u"A\x4E2D";
    std::string out(3, '\0');
    const UTF16* src = in.data();
    auto* dst = reinterpret_cast<UTF8*>(out.data());
    EXPECT_EQ(convertUTF16toUTF8(&src, src + in.size(), &dst, dst + 3, strictConversion), targetExhausted);
    EXPECT_EQ(src, in.data() + 1);
    EXPECT_EQ(dst, reinterpret_cast<UTF8*>(out.data()) + 1);
}

// Failures leave the output alone; a U+0000 ends the text.
TEST(Unicode, Utf8ToUtf16Wrapper) {
    std::u16string out = u"keep";
    EXPECT_FALSE(utf8ToUtf16(bytes({0x41, 0xC0, 0x80}), out));
    EXPECT_EQ(out, u"keep");
    // The explicit length 5 puts the U+0000 and the cd behind it into the input; built from the
    // literal alone, the string would already end at ab.
    EXPECT_TRUE(utf8ToUtf16(std::string("ab\0cd", 5), out));
    EXPECT_EQ(out, u"ab");
    EXPECT_TRUE(utf8ToUtf16("", out));
    EXPECT_EQ(out, u"");
}

// The wide conversion never writes past the capacity it is given.
TEST(Unicode, ConvertUtf8ToWideHonoursCapacity) {
    const std::string text = "abc";
    std::vector<char> buffer(8, 'z');
    char* result = buffer.data();
    const UTF8* error = nullptr;
    // The capacity counts bytes, not units: 4 bytes hold two units of width 2, while the text
    // needs three. Index 4 is the first byte beyond that capacity and must keep its z.
    EXPECT_FALSE(convertUTF8toWide(2, text, result, 4, error));  // room for two units only
    EXPECT_EQ(buffer[4], 'z');

    // A successful call moves result past what it wrote, so it is set back to the start of the
    // buffer before each further call.
    result = buffer.data();
    EXPECT_TRUE(convertUTF8toWide(1, text, result, buffer.size(), error));
    EXPECT_EQ(std::string(buffer.data(), 3), "abc");
    EXPECT_EQ(result, buffer.data() + 3);

    result = buffer.data();
    const std::string bad = bytes({0x61, 0xFF});
    EXPECT_FALSE(convertUTF8toWide(1, bad, result, buffer.size(), error));
    // The error pointer refers into the caller's own input, here to the 0xFF at index 1, and so is
    // valid only as long as that string lives.
    EXPECT_EQ(error, reinterpret_cast<const UTF8*>(bad.data()) + 1);

    std::vector<char32_t> wide(4);
    result = reinterpret_cast<char*>(wide.data());
    EXPECT_TRUE(convertUTF8toWide(4, "\xE4\xB8\xAD", result, wide.size() * 4, error));
    EXPECT_EQ(wide[0], U'\x4E2D');
    EXPECT_EQ(result, reinterpret_cast<char*>(wide.data() + 1));

    result = buffer.data();
    // A width other than 1, 2 or 4 converts nothing, yet returns true and leaves result where it
    // was. Callers cannot take true alone as a sign that text was written.
    EXPECT_TRUE(convertUTF8toWide(3, text, result, buffer.size(), error));
    EXPECT_EQ(result, buffer.data());
}

TEST(Unicode, LegalUtf8String) {
    const std::string good = "a\xC3\xA9\xF0\x9F\x98\x80";
    const auto* p = reinterpret_cast<const UTF8*>(good.data());
    EXPECT_TRUE(isLegalUTF8String(&p, p + good.size()));
    const std::string cut = "a\xC3";
    p = reinterpret_cast<const UTF8*>(cut.data());
    EXPECT_FALSE(isLegalUTF8String(&p, p + cut.size()));
    // On failure the pointer rests on the first byte of the cut sequence, not at the end of the
    // input.
    EXPECT_EQ(p, reinterpret_cast<const UTF8*>(cut.data()) + 1);
    p = nullptr;
    EXPECT_TRUE(isLegalUTF8String(&p, p));
}

// A megabyte of mixed text converts to exactly what iconv gives, and back.
TEST(Unicode, MatchesIconvOnMixedText) {
    const std::string text = mixedText();
    std::u16string utf16;
    ASSERT_TRUE(utf8ToUtf16(text, utf16));
    // Naming the byte order keeps iconv from writing a byte order mark, which would shift the
    // comparison. Comparing raw memory with it relies on a little-endian machine.
    const std::string expected = iconvAll("UTF-16LE", "UTF-8", text);
    ASSERT_EQ(utf16.size() * 2, expected.size());
    EXPECT_EQ(std::memcmp(utf16.data(), expected.data(), expected.size()), 0);

    std::string back;
    ASSERT_TRUE(utf16ToUtf8(utf16, back));
    EXPECT_EQ(back, text);
    EXPECT_EQ(iconvAll("UTF-8", "UTF-16LE", expected), text);
}
