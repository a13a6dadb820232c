#pragma once
// AES-256 in ECB mode with PKCS#7 padding. The key is exactly 32 bytes; any other length fails.
// Encryption always adds padding (a full block when the input fills its last block). Decryption
// fails on a length that is not a whole number of blocks or on bad padding.

#include "platform/foundation/Data.h"

#include <optional>

namespace plat {

inline constexpr size_t kAes256KeySize = 32;

std::optional<Data> aes256EcbEncrypt(const Data& bytes, const Data& key);
std::optional<Data> aes256EcbDecrypt(const Data& bytes, const Data& key);

}  // namespace plat
