#include "app/receivers/AES256Encrypt.h"

#include "platform/crypto/Aes256.h"

#include <algorithm>

namespace AES256Encrypt {

namespace {

plat::Data keyBlock(const std::string& key) {
    plat::Data block(plat::kAes256KeySize, 0);
    std::copy_n(key.begin(), std::min(key.size(), block.size()), block.begin());
    return block;
}

int base64Value(char c) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const size_t value = kAlphabet.find(c);
    return value == std::string_view::npos ? -1 : int(value);
}

}  // namespace

std::optional<plat::Data> AES256EncryptWithKey(const plat::Data& bytes, const std::string& key) {
    return plat::aes256EcbEncrypt(bytes, keyBlock(key));
}

std::optional<plat::Data> AES256DecryptWithKey(const plat::Data& bytes, const std::string& key) {
    return plat::aes256EcbDecrypt(bytes, keyBlock(key));
}

plat::Data base64DataFromString(std::string_view text) {
    plat::Data bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int pending = 0;
    for (const char c : text) {
        if (c == '=') {
            break;
        }
        const int value = base64Value(c);
        if (value < 0) {
            continue;
        }
        group = group << 6 | uint32_t(value);
        if (++pending == 4) {
            bytes.push_back(uint8_t(group >> 16));
            bytes.push_back(uint8_t(group >> 8));
            bytes.push_back(uint8_t(group));
            group = 0;
            pending = 0;
        }
    }
    // Two pending values carry one byte, three carry two.
    if (pending >= 2) {
        group <<= 6 * (4 - pending);
        bytes.push_back(uint8_t(group >> 16));
        if (pending == 3) {
            bytes.push_back(uint8_t(group >> 8));
        }
    }
    return bytes;
}

}  // namespace AES256Encrypt
