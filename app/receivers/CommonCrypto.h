#pragma once
// MD5 and AES-256 on text. The AES texts are standard Base64 without line breaks; the key text is
// used as AES256Encrypt takes it.

#include <optional>
#include <string>

namespace CommonCrypto {

// 32 lower-case hex digits of the text's bytes up to its first U+0000.
std::string md5Value(const std::string& text);

// Nothing when the cipher fails.
std::optional<std::string> AES256EncryptKey(const std::string& text, const std::string& key);
// Nothing when the cipher fails or the result is not UTF-8.
std::optional<std::string> AES256DecryptKey(const std::string& text, const std::string& key);

}  // namespace CommonCrypto
