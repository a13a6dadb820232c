#pragma once
// Base64 decoding of resource text (embedded images in particle files, tile data in tile maps).
// Characters outside the alphabet are skipped; "=" ends the text.

#include <cstddef>

namespace lumo2d {

// Decodes into output, which must hold base64DecodeBufferSize(inputLength) bytes. Returns the
// number of errors (0 on success); outputLength receives the number of bytes written.
int base64DecodeCore(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                     unsigned int* outputLength);

// Upper bound of the decoded size of a text of the given length.
size_t base64DecodeBufferSize(unsigned int inputLength);

// Allocates *out with malloc and decodes into it; returns the decoded length, 0 on failure (out
// null). A text without a complete group returns 0 and still leaves a block in *out, so the
// caller frees *out whenever it is non-null.
int base64Decode(const unsigned char* input, unsigned int inputLength, unsigned char** out);

}  // namespace lumo2d
