#include "engine/base/Base64.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

using namespace lumo2d;

namespace {

struct Decoded {
    int length = 0;
    bool outNull = true;
    std::string bytes;
};

Decoded decode(const std::string& text) {
    unsigned char* out = nullptr;
    Decoded d;
    d.length =
        base64Decode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size()), &out);
    d.outNull = out == nullptr;
    if (out != nullptr) {
        d.bytes.assign(reinterpret_cast<char*>(out), static_cast<size_t>(d.length));
        std::free(out);
    }
    return d;
}

}  // namespace

TEST(EngineBase64, DecodesGroupsAndEndMarkers) {
    struct Case {
        std::string text;
        int length;
        bool outNull;
        std::string bytes;
    };
    const Case cases[] = {
        {"QUJD", 3, false, "ABC"},
        {"QUI=", 2, false, "AB"},
        {"QQ==", 1, false, "A"},
        {"Q===", 0, true, ""},  // one character before "=" is an error
        {"QUJ", 0, false, ""},  // no "=": the partial group is dropped without error
        {"", 0, false, ""},
        {"QU JD", 3, false, "ABC"},
        {"QU\nJD", 3, false, "ABC"},
        {std::string("QU\0JD", 5), 3, false, "ABC"},
        {"QUJD=QUJD", 3, false, "ABC"},  // everything after the first "=" is ignored
        {"QUJDRA", 3, false, "ABC"},     // trailing group without "=" dropped
        {"+/+/", 3, false, "\xFB\xFF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Decoded d = decode(c.text);
        EXPECT_EQ(d.length, c.length);
        EXPECT_EQ(d.outNull, c.outNull);
        EXPECT_EQ(d.bytes, c.bytes);
    }
}

// The buffer covers every group even where single precision would come out short.
TEST(EngineBase64, BufferCoversLongTexts) {
    EXPECT_GE(base64DecodeBufferSize(67108868u), 50331651u);
    const std::string text(67108868u, 'A');  // 16,777,217 whole groups
    unsigned char* out = nullptr;
    EXPECT_EQ(base64Decode(reinterpret_cast<const unsigned char*>(text.data()), 67108868u, &out), 50331651);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[50331650], 0);
    std::free(out);
}

// A megabyte encoded by coreutils base64 (with its line breaks) decodes to the same bytes.
TEST(EngineBase64, MatchesCoreutils) {
    std::mt19937 rng(7);
    std::string blob(1 << 20, '\0');
    for (char& c : blob) {
        c = static_cast<char>(rng());
    }
    const support::ProcessResult encoded = support::runProcess({"base64"}, blob);
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
    const Decoded d = decode(encoded.out);
    EXPECT_EQ(d.length, static_cast<int>(blob.size()));
    EXPECT_TRUE(d.bytes == blob);
}
