/*
 * Converts bytes to Base64 and back, with OpenSSL doing the strict conversions and a hand-written
 * loop doing the lenient one. The strict decoder checks the whole text before OpenSSL sees it,
 * because the padding count found there is also needed to cut the result to length. Long inputs go
 * through in chunks of whole groups, so that padding can occur only at the very end.
 */
#include "platform/foundation/Base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace plat {

namespace {

// Value of a Base64 digit, or -1.
int digitValue(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

// Number of "=" at the end of a well-formed text, or -1 when the text is not canonical Base64.
int paddingOf(std::string_view text) {
    if (text.size() % 4 != 0) {
        return -1;
    }
    size_t padding = 0;
    // Stops at two, so in "====" the other two "=" fail the digit check below. An empty text
    // passes with padding 0.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    for (size_t i = 0; i < text.size() - padding; ++i) {
        if (digitValue(text[i]) < 0) {
            return -1;
        }
    }
    if (padding > 0) {
        // The bits of the last digit that fall beyond the final byte must be zero.
        int last = digitValue(text[text.size() - padding - 1]);
        // With one "=" the last digit has 2 spare bits, with two it has 4. "QQ==" passes, as Q is
        // 16 and 16 & 15 is 0; "QR==" fails, as 17 & 15 is 1.
        int unusedBits = padding == 1 ? 0x03 : 0x0F;
        if ((last & unusedBits) != 0) {
            return -1;
        }
    }
    return int(padding);
}

}  // namespace

std::string base64Encode(const Data& bytes) {
    // EVP works on int lengths, so long inputs go through in whole groups of three bytes.
    constexpr size_t kChunk = 3 << 20;
    // Four characters for each started group of three: 4 bytes give 4 * (6 / 3) = 8.
    // EVP_EncodeBlock also writes a closing zero, which falls on the string's own terminator.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    auto* out = reinterpret_cast<unsigned char*>(text.data());
    for (size_t offset = 0; offset < bytes.size(); offset += kChunk) {
        size_t length = std::min(kChunk, bytes.size() - offset);
        out += EVP_EncodeBlock(out, bytes.data() + offset, int(length));
    }
    return text;
}

std::string base64URLEncode(const Data& bytes) {
    std::string text = base64Encode(bytes);
    while (!text.empty() && text.back() == '=') {
        text.pop_back();
    }
    for (char& c : text) {
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    return text;
}

std::optional<Data> base64Decode(std::string_view text) {
    int padding = paddingOf(text);
    if (padding < 0) {
        return std::nullopt;
    }
    // A multiple of four, so no group is split between two calls.
    constexpr size_t kChunk = 4 << 20;
    Data bytes(text.size() / 4 * 3);
    uint8_t* out = bytes.data();
    for (size_t offset = 0; offset < text.size(); offset += kChunk) {
        size_t length = std::min(kChunk, text.size() - offset);
        int decoded = EVP_DecodeBlock(out, reinterpret_cast<const unsigned char*>(text.data() + offset), int(length));
        if (decoded < 0) {
            return std::nullopt;
        }
        // EVP_DecodeBlock counts padding as zero bytes: "QQ==" yields 3, of which the last two are
        // erased below.
        out += decoded;
    }
    bytes.erase(bytes.end() - padding, bytes.end());  // shrinks only
    return bytes;
}

LenientBase64 base64DecodeLenient(std::string_view text) {
    LenientBase64 result;
    result.whole.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    for (const char c : text) {
        if (c == '=') {
            result.ended = true;
            break;
        }
        const int value = digitValue(c);
        if (value < 0) {
            continue;
        }
        // Each digit adds six bits at the low end, so four digits fill 24 bits, or three bytes.
        group = group << 6 | uint32_t(value);
        if (++result.tailDigits == 4) {
            result.whole.push_back(uint8_t(group >> 16));
            result.whole.push_back(uint8_t(group >> 8));
            result.whole.push_back(uint8_t(group));
            group = 0;
            result.tailDigits = 0;
        }
    }
    // Two characters carry one byte, three carry two.
    if (result.tailDigits >= 2) {
        // Moves the digits to where they would stand in a full group. "QQ" is 1040, and shifted by
        // 12 it is 0x410000, whose top byte is 0x41. A single digit has only six bits and leaves
        // the tail empty.
        group <<= 6 * (4 - result.tailDigits);
        result.tail.push_back(uint8_t(group >> 16));
        if (result.tailDigits == 3) {
            result.tail.push_back(uint8_t(group >> 8));
        }
    }
    return result;
}

}  // namespace plat
