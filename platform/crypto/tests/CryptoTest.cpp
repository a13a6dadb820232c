// Digests and cipher checked against the openssl command-line tool.

#include "platform/crypto/Aes256.h"
#include "platform/crypto/Md5.h"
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

// Writes two lower-case digits per byte, high nibble first, the form openssl's -K option reads:
// the byte '3' (0x33) gives "33".
std::string hexOf(const Data& bytes) {
    std::string hex;
    for (uint8_t b : bytes) {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 0xF];
    }
    return hex;
}

// The shape of the schema-push key: 32 ASCII digits (a test value).
const Data kKey = bytesOf("31415926535897932384626433832795");

support::ProcessResult openssl(bool decrypt, const Data& key, const Data& input) {
    std::vector<std::string> argv = {"openssl", "enc", "-aes-256-ecb", "-K", hexOf(key)};
    if (decrypt) {
        // Index 2 is just after "enc", ahead of the cipher name; without -d the tool encrypts.
        argv.insert(argv.begin() + 2, "-d");
    }
    return support::runProcess(argv, textOf(input));
}

TEST(Md5, HexDigestsOfKnownTexts) {
    struct Case {
        std::string text;
        std::string hex;
    };
    // The 80-digit text is longer than one 64-byte MD5 block. The last text is given its length so
    // that the zero byte stays inside it; built from the bare literal it would end at "a".
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::md5Hex(c.text), c.hex) << c.text;
        EXPECT_EQ(plat::md5Hex(bytesOf(c.text)), c.hex) << c.text;
    }
}

TEST(Aes256, OpensslDecryptsWhatWeEncrypt) {
    for (size_t length : {0, 1, 15, 16, 17, 32, 1000}) {
        Data plain = randomBytes(length, unsigned(length));
        auto cipher = plat::aes256EcbEncrypt(plain, kKey);
        ASSERT_TRUE(cipher) << length;
        // Padding adds 1 to 16 bytes, so a text that fills its blocks gains a whole one: 15 gives
        // 16, 16 gives 32, 1000 gives (62 + 1) * 16 = 1008.
        EXPECT_EQ(cipher->size(), (length / 16 + 1) * 16) << "always one padding block at most";

        auto peer = openssl(true, kKey, *cipher);
        ASSERT_EQ(peer.exitCode, 0) << peer.err;
        EXPECT_EQ(bytesOf(peer.out), plain) << length;
    }
}

TEST(Aes256, WeDecryptWhatOpensslEncrypts) {
    Data binaryKey = randomBytes(32, 7);
    // One key is all ASCII digits, the other 32 random bytes, so a cipher that treated the key as
    // text would show here.
    for (const Data& key : {kKey, binaryKey}) {
        for (size_t length : {0, 5, 16, 300}) {
            Data plain = randomBytes(length, unsigned(length + 100));
            auto peer = openssl(false, key, plain);
            ASSERT_EQ(peer.exitCode, 0) << peer.err;
            EXPECT_EQ(bytesOf(peer.out), plat::aes256EcbEncrypt(plain, key)) << "ECB is deterministic";
            EXPECT_EQ(plat::aes256EcbDecrypt(bytesOf(peer.out), key), plain) << length;
        }
    }
}

TEST(Aes256, RejectsBadKeysAndDamagedCipherText) {
    // The text is exactly 16 bytes, so its cipher text is 32: one block of text, then one of
    // padding. The damaged cases below rely on that.
    Data plain = bytesOf("{\"app\":\"lumora\"}");
    auto cipher = *plat::aes256EcbEncrypt(plain, kKey);

    EXPECT_FALSE(plat::aes256EcbEncrypt(plain, bytesOf("short key")));
    EXPECT_FALSE(plat::aes256EcbEncrypt(plain, Data(33, 1)));
    EXPECT_FALSE(plat::aes256EcbDecrypt(cipher, Data(31, 1)));

    Data truncated(cipher.begin(), cipher.end() - 1);
    EXPECT_FALSE(plat::aes256EcbDecrypt(truncated, kKey)) << "not a whole number of blocks";
    // Even an empty text encrypts to 16 bytes, so empty input cannot come from an encryption.
    EXPECT_FALSE(plat::aes256EcbDecrypt(Data{}, kKey));

    // The last block of a text of one full block is pure padding; any other block decrypted
    // in its place leaves bytes that are not valid padding.
    Data wrongPadding(cipher.begin(), cipher.begin() + 16);
    // This block decrypts to the text itself, whose last byte '}' is 125, too large for a padding
    // count of 1 to 16.
    EXPECT_FALSE(plat::aes256EcbDecrypt(wrongPadding, kKey));
}

}  // namespace
