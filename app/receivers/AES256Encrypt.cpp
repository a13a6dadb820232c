/*
 * Fits a key text of any length to the cipher's key size, the same way for both directions, so
 * what one call encrypts the other can decrypt under the same text.
 */
#include "app/receivers/AES256Encrypt.h"

#include "platform/crypto/Aes256.h"
#include "platform/foundation/Base64.h"

#include <algorithm>

namespace AES256Encrypt {

namespace {

// A 5-byte key leaves 27 zeros behind it; a 40-byte key loses its last 8 bytes.
plat::Data keyBlock(const std::string& key) {
    plat::Data block(plat::kAes256KeySize, 0);
    std::copy_n(key.begin(), std::min(key.size(), block.size()), block.begin());
    return block;
}

}  // namespace

std::optional<plat::Data> AES256EncryptWithKey(const plat::Data& bytes, const std::string& key) {
    return plat::aes256EcbEncrypt(bytes, keyBlock(key));
}

std::optional<plat::Data> AES256DecryptWithKey(const plat::Data& bytes, const std::string& key) {
    return plat::aes256EcbDecrypt(bytes, keyBlock(key));
}

plat::Data base64DataFromString(std::string_view text) {
    auto decoded = plat::base64DecodeLenient(text);
    decoded.whole.insert(decoded.whole.end(), decoded.tail.begin(), decoded.tail.end());
    // A member is not moved out implicitly on return; without the move the bytes would be copied.
    return std::move(decoded.whole);
}

}  // namespace AES256Encrypt
