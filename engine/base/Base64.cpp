#include "engine/base/Base64.h"

#include "platform/foundation/Base64.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace lumo2d {

int base64DecodeCore(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                     unsigned int* outputLength) {
    auto decoded = plat::base64DecodeLenient(std::string_view(reinterpret_cast<const char*>(input), inputLength));
    unsigned char* end = std::copy(decoded.whole.begin(), decoded.whole.end(), output);
    int errors = 0;
    if (decoded.ended) {  // a last group counts only when "=" closes it, and one character is no group
        errors = decoded.tailDigits == 1 ? 1 : 0;
        end = std::copy(decoded.tail.begin(), decoded.tail.end(), end);
    }
    *outputLength = static_cast<unsigned int>(end - output);
    return errors;
}

size_t base64DecodeBufferSize(unsigned int inputLength) {
    // Whole groups give 3 bytes each; a final partial group at most 2.
    return static_cast<size_t>(inputLength) / 4 * 3 + 3;
}

int base64Decode(const unsigned char* input, unsigned int inputLength, unsigned char** out) {
    *out = static_cast<unsigned char*>(std::malloc(base64DecodeBufferSize(inputLength)));
    if (*out == nullptr) {
        return 0;
    }
    unsigned int outputLength = 0;
    if (base64DecodeCore(input, inputLength, *out, &outputLength) != 0) {
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return static_cast<int>(outputLength);
}

}  // namespace lumo2d
