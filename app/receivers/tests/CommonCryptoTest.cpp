/*
 * Checks hex text, MD5, AES-256 and Base64 reading against fixed values, against the openssl
 * command line tool and by round trips. Text cases go through CommonCrypto, which gives and takes
 * Base64; block and padding cases call AES256Encrypt on raw bytes. The raw keys handed to openssl
 * are built here by hand, so those expected values do not rest on the code being tested. The
 * openssl program must be there to run.
 */
#include "app/receivers/AES256Encrypt.h"
#include "app/receivers/CommonCrypto.h"
#include "app/receivers/HexText.h"
#include "platform/foundation/Base64.h"
#include "tests/support/Subprocess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

plat::Data bytesOf(const std::string& text) {
    return plat::Data(text.begin(), text.end());
}

// What `openssl enc -aes-256-ecb` makes of the text under a raw 32-byte key, as Base64.
std::string opensslEncrypt(const std::string& text, const plat::Data& key) {
    // -K takes the key as hex digits, and -A keeps the Base64 on one line; without it longer
    // output would be broken into lines and the comparison would fail.
    const auto result = support::runProcess(
        {"openssl", "enc", "-aes-256-ecb", "-nosalt", "-K", HexText::hexString(key), "-base64", "-A"}, text);
    // ASSERT_EQ needs a void function, so a failed run is only noted here and whatever was printed
    // is still returned.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
}

}  // namespace

TEST(CommonCrypto, HexAndMd5Texts) {
    EXPECT_EQ(HexText::hexString({0x0A, 0xFF}), "0AFF");
    EXPECT_EQ(HexText::hexString({}), "");
    EXPECT_EQ(CommonCrypto::md5Value(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(CommonCrypto::md5Value("hello"), "5d41402abc4b2a76b9719d911017c592");
    // The s suffix keeps the NUL inside the string, so eleven bytes go in; the digest is that of
    // the five before the NUL.
    EXPECT_EQ(CommonCrypto::md5Value("hello\0world"s), "5d41402abc4b2a76b9719d911017c592");
}

// The key text is cut to 32 UTF-8 bytes or padded with zeros to 32, as openssl is told by -K.
TEST(CommonCrypto, EncryptsAsOpensslDoes) {
    EXPECT_EQ(CommonCrypto::AES256EncryptKey("hello", "test-key"), "QVV2TsJNOXhutg1vv0/ueE==");

    const std::string text = "{\"app\":\"Lumora\",\"count\":3,\"name\":\"Caf\xC3\xA9 \xE2\x98\x95\"}";
    const std::string longKey = "0123456789abcdef0123456789abcdefEXTRA";
    plat::Data shortKey = bytesOf("k\xC3\xA9y");
    // The key text is four bytes, as the accented letter takes two, so 28 zeros follow.
    shortKey.resize(32, 0);
    const struct {
        std::string key;
        plat::Data raw;
    } keys[] = {{"k\xC3\xA9y", shortKey}, {longKey, bytesOf(longKey.substr(0, 32))}};
    for (const auto& k : keys) {
        const auto encrypted = CommonCrypto::AES256EncryptKey(text, k.key);
        ASSERT_TRUE(encrypted);
        EXPECT_EQ(*encrypted, opensslEncrypt(text, k.raw));
        EXPECT_EQ(CommonCrypto::AES256DecryptKey(*encrypted, k.key), text);
    }
}

TEST(CommonCrypto, PaddingAddsAWholeBlock) {
    for (const size_t length : {size_t(0), size_t(15), size_t(16)}) {
        const plat::Data input(length, 0x5A);
        const auto encrypted = AES256Encrypt::AES256EncryptWithKey(input, "test-key");
        ASSERT_TRUE(encrypted);
        // Lengths 0 and 15 both give 16 bytes, and 16 gives 32: a full last block is followed by a
        // block of padding alone.
        EXPECT_EQ(encrypted->size(), length / 16 * 16 + 16) << length;
        EXPECT_EQ(AES256Encrypt::AES256DecryptWithKey(*encrypted, "test-key"), input);
    }
}

TEST(CommonCrypto, DecryptFailsOnBadInput) {
    EXPECT_FALSE(CommonCrypto::AES256DecryptKey("", "test-key"));
    EXPECT_FALSE(CommonCrypto::AES256DecryptKey("QVU5QeEWCMjegs9v", "test-key"));           // 12 bytes
    EXPECT_FALSE(CommonCrypto::AES256DecryptKey("QVV2TsJNOXhutg1vv0/ueE==", "other-key"));  // padding
    // 17 bytes is one more than a block, so the length alone rules it out.
    EXPECT_FALSE(AES256Encrypt::AES256DecryptWithKey(plat::Data(17, 1), "test-key"));
    // Decrypts, but to bytes that are not UTF-8.
    const auto notText = AES256Encrypt::AES256EncryptWithKey({0xFF, 0xFE}, "test-key");
    ASSERT_TRUE(notText);
    EXPECT_FALSE(CommonCrypto::AES256DecryptKey(plat::base64Encode(*notText), "test-key"));
}

TEST(CommonCrypto, Base64ReaderIsLenient) {
    // Each character carries six bits and only whole bytes come out: "TWE" holds 18 bits and gives
    // two bytes, "TQ" holds 12 and gives one. Characters outside the alphabet are skipped.
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFu\r\nTW E=", "ManMa"},
        {" T\tW\nF\r\nu ", "Man"},
        {"TWFu*TWFu", "ManMan"},
        {"TWFu=TWFu", "Man"},  // stops at the first "="
        {"TWFuT=", "Man"},     // a single pending value gives nothing
        {"TWE", "Ma"},         // no padding at the end
        {"TQ", "M"},
        {"", ""},
        {"====", ""},
        {"/+8A", "\xFF\xEF\x00"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AES256Encrypt::base64DataFromString(c.text), bytesOf(c.bytes)) << '"' << c.text << '"';
    }
    const auto encrypted = CommonCrypto::AES256EncryptKey(std::string(100, 'x'), "test-key");
    ASSERT_TRUE(encrypted);
    std::string wrapped;  // as a mail or PEM tool would break it
    // 100 bytes pad to 112, which is 152 Base64 characters, so the lines hold 64, 64 and 24.
    for (size_t i = 0; i < encrypted->size(); i += 64) {
        wrapped += encrypted->substr(i, 64) + "\r\n";
    }
    EXPECT_EQ(CommonCrypto::AES256DecryptKey(wrapped, "test-key"), std::string(100, 'x'));
}
