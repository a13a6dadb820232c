#pragma once
// Bytes from the system's cryptographic random source, for keys, nonces and sign-in secrets.

#include "platform/foundation/Data.h"

#include <cstddef>

namespace plat {

Data randomBytes(size_t count);

}  // namespace plat
