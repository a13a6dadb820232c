/*
 * Libcrypto fills the sized buffer in place; its failure throws, and a zero count skips the call.
 */
#include "platform/crypto/RandomBytes.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace plat {

Data randomBytes(size_t count) {
    Data bytes(count);
    if (count > 0 && RAND_bytes(bytes.data(), int(count)) != 1) {
        throw std::runtime_error("the random source of libcrypto failed");
    }
    return bytes;
}

}  // namespace plat
