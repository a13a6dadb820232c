#pragma once
// AES-256 on bytes (ECB, PKCS#7 padding) under a key text, and a lenient Base64 reader. The key is
// the key text's first 32 UTF-8 bytes, padded on the right with zero bytes.

#include "platform/foundation/Data.h"

#include <optional>
#include <string>
#include <string_view>

namespace AES256Encrypt {

// Nothing when the cipher fails.
std::optional<plat::Data> AES256EncryptWithKey(const plat::Data& bytes, const std::string& key);
std::optional<plat::Data> AES256DecryptWithKey(const plat::Data& bytes, const std::string& key);

// Skips every byte outside the Base64 alphabet (line breaks, spaces) and stops at the first "=".
// Values still pending at "=" or at the end give their whole bytes; a single pending value
// gives nothing.
plat::Data base64DataFromString(std::string_view text);

}  // namespace AES256Encrypt
