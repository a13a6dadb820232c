/*
 * Both directions share one routine around libcrypto's EVP cipher, which reports every failure as
 * an empty optional.
 */
#include "platform/crypto/Aes256.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace plat {

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

std::optional<Data> runCipher(const Data& bytes, const Data& key, bool encrypt) {
    constexpr size_t kBlock = 16;
    // EVP takes lengths as int, so the input plus one block of padding must fit in one.
    if (key.size() != kAes256KeySize || bytes.size() > size_t(INT_MAX) - kBlock) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // Padding adds up to one block: 5 bytes become 16, and 16 become 32.
    Data out(bytes.size() + kBlock);
    int written = 0;
    int last = 0;
    // The final call writes behind what the update wrote; when decrypting, it is also where bad
    // padding shows.
    if (EVP_CipherUpdate(context.get(), out.data(), &written, bytes.data(), int(bytes.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), out.data() + written, &last) != 1) {
        return std::nullopt;
    }
    out.resize(size_t(written) + size_t(last));
    return out;
}

}  // namespace

std::optional<Data> aes256EcbEncrypt(const Data& bytes, const Data& key) {
    return runCipher(bytes, key, true);
}

std::optional<Data> aes256EcbDecrypt(const Data& bytes, const Data& key) {
    return runCipher(bytes, key, false);
}

}  // namespace plat
