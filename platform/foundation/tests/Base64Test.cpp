// Base64 checked against coreutils' base64.

#include "platform/foundation/Base64.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using plat::Data;

Data bytesOf(const std::string& text) {
    return Data(text.begin(), text.end());
}

std::string textOf(const Data& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

Data randomBytes(size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    Data bytes(count);
    for (auto& b : bytes) {
        b = uint8_t(generator());
    }
    return bytes;
}

TEST(Base64, MatchesCoreutils) {
    for (size_t length : {0, 1, 2, 3, 4, 5, 64, 1000}) {
        Data bytes = randomBytes(length, unsigned(length + 1));
        auto peer = support::runProcess({"base64", "-w0"}, textOf(bytes));
        ASSERT_EQ(peer.exitCode, 0) << peer.err;
        std::string ours = plat::base64Encode(bytes);
        EXPECT_EQ(ours, peer.out) << length;
        EXPECT_EQ(plat::base64Decode(ours), bytes) << length;
    }
}

TEST(Base64, StrictDecodingRejectsWhatNoEncoderWrites) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},          {"Zg==", true},    {"Zm8=", true},   {"Zm9v", true},  {"+/+/", true},  {"Zg=", false},
        {"Zg", false},       {"Zm9v\n", false}, {"Zm 9v", false}, {"Zm9*", false}, {"Z===", false}, {"====", false},
        {"Zg==Zm9v", false}, {"Zh==", false},   {"Zm9=", false},  {"Zm-_", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::base64Decode(c.text).has_value(), c.valid) << '"' << c.text << '"';
    }
    EXPECT_EQ(plat::base64Decode("Zm8="), bytesOf("fo"));
}

}  // namespace
