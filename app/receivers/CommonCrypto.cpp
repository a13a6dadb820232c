/*
 * Carries text through the byte-level cipher: encryption goes from text to cipher bytes to Base64,
 * and decryption runs the same steps backwards. A failure at either end comes back as an empty
 * optional.
 */
#include "app/receivers/CommonCrypto.h"

#include "app/receivers/AES256Encrypt.h"
#include "platform/crypto/Md5.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Utf8.h"

#include <string_view>

namespace CommonCrypto {

std::string md5Value(const std::string& text) {
    // Without a zero byte, find gives npos and substr keeps the whole text.
    return plat::md5Hex(std::string_view(text).substr(0, text.find('\0')));
}

std::optional<std::string> AES256EncryptKey(const std::string& text, const std::string& key) {
    const auto encrypted = AES256Encrypt::AES256EncryptWithKey(plat::Data(text.begin(), text.end()), key);
    if (!encrypted) {
        return std::nullopt;
    }
    return plat::base64Encode(*encrypted);
}

std::optional<std::string> AES256DecryptKey(const std::string& text, const std::string& key) {
    const auto decrypted = AES256Encrypt::AES256DecryptWithKey(AES256Encrypt::base64DataFromString(text), key);
    if (!decrypted) {
        return std::nullopt;
    }
    std::string result(decrypted->begin(), decrypted->end());
    // A wrong key can still end in valid padding by chance, giving bytes that are not text.
    if (!plat::isValidUtf8(result)) {
        return std::nullopt;
    }
    return result;
}

}  // namespace CommonCrypto
