#include "engine/base/Base64.h"

#include <array>
#include <cstdlib>

namespace lumo2d {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotInAlphabet = -1;

constexpr std::array<int, 256> makeDecodeTable() {
    std::array<int, 256> table{};
    for (int& entry : table) {
        entry = kNotInAlphabet;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    }
    return table;
}

constexpr std::array<int, 256> kDecodeTable = makeDecodeTable();

}  // namespace

int base64DecodeCore(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                     unsigned int* outputLength) {
    unsigned int bits = 0;
    int count = 0;
    int errors = 0;
    unsigned int written = 0;
    bool sawEnd = false;
    for (unsigned int i = 0; i < inputLength; ++i) {
        const unsigned char c = input[i];
        if (c == '=') {
            sawEnd = true;
            break;
        }
        const int value = kDecodeTable[c];
        if (value == kNotInAlphabet) {
            continue;
        }
        bits += static_cast<unsigned int>(value);
        if (++count == 4) {
            output[written++] = static_cast<unsigned char>(bits >> 16);
            output[written++] = static_cast<unsigned char>(bits >> 8);
            output[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            count = 0;
        } else {
            bits <<= 6;
        }
    }
    if (sawEnd) {
        switch (count) {
            case 1:
                errors = 1;
                break;
            case 2:
                output[written++] = static_cast<unsigned char>(bits >> 10);
                break;
            case 3:
                output[written++] = static_cast<unsigned char>(bits >> 16);
                output[written++] = static_cast<unsigned char>(bits >> 8);
                break;
            default:
                break;
        }
    }
    *outputLength = written;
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
