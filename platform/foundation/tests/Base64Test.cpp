// Base64 checked against coreutils' base64.

#include "platform/foundation/Base64.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using plat::Data;
using support::bytesOf;
using support::randomBytes;
using support::textOf;

TEST(Base64, MatchesCoreutils) {
    // Lengths 0 to 5 cover each remainder modulo 3, and with it each padding: 3 bytes need none, 4
    // bytes end in "==", 5 bytes in "=". Seeding by length makes a failure repeatable.
    for (size_t length : {0, 1, 2, 3, 4, 5, 64, 1000}) {
        Data bytes = randomBytes(length, unsigned(length + 1));
        // -w0 turns off the line breaks coreutils would otherwise put after every 76 characters,
        // which the 1000-byte case would reach.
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
    // "Zh==" and "Zm9=" have the right shape but leave set bits that belong to no byte: h is
    // 100001, and only its top two bits are used, where g is 100000. "Zm-_" uses the URL-safe
    // alphabet, which is refused here.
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

// The lenient reading skips foreign characters, stops at "=" and hands the last incomplete group
// to the caller apart.
TEST(Base64, LenientDecodingSkipsForeignCharactersAndKeepsTheTailApart) {
    struct Case {
        std::string text;
        std::string whole;
        std::string tail;
        int tailDigits;
        bool ended;
    };
    // A leftover group gives as many whole bytes as its digits hold: three digits carry 18 bits,
    // so "YmE" gives "ba", while the lone "Y" carries 6 bits and gives none. In "Zm9vY=Zm9v" the
    // text after "=" adds nothing.
    const Case cases[] = {
        {"Zm9v", "foo", "", 0, false},      {"Zm 9\nv*", "foo", "", 0, false},  {"Zm9vYg==", "foo", "b", 2, true},
        {"Zm9vYmE", "foo", "ba", 3, false}, {"Zm9vY=Zm9v", "foo", "", 1, true}, {"", "", "", 0, false},
    };
    for (const auto& c : cases) {
        const auto decoded = plat::base64DecodeLenient(c.text);
        EXPECT_EQ(textOf(decoded.whole), c.whole) << '"' << c.text << '"';
        EXPECT_EQ(textOf(decoded.tail), c.tail) << '"' << c.text << '"';
        EXPECT_EQ(decoded.tailDigits, c.tailDigits) << '"' << c.text << '"';
        EXPECT_EQ(decoded.ended, c.ended) << '"' << c.text << '"';
    }
}

}  // namespace
