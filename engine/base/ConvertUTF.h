#pragma once
// Strict conversion between UTF-8, UTF-16 and UTF-32 with the well-formedness rules of the
// Unicode standard. Each conversion advances both start pointers past what it converted and
// never writes at or beyond the target end it is given.

#include <cstddef>

namespace lumo2d {

using UTF8 = unsigned char;
using UTF16 = char16_t;
using UTF32 = char32_t;

enum ConversionResult {
    conversionOK = 0,
    sourceExhausted = 1,  // the input ends inside a sequence
    targetExhausted = 2,  // no room left in the target
    sourceIllegal = 3,    // an ill-formed sequence, or a surrogate code point in strict mode
};

enum ConversionFlags {
    strictConversion = 0,
    lenientConversion = 1,  // ill-formed code points become U+FFFD instead of failing
};

// Number of bytes that follow the given lead byte.
int trailingBytesForUTF8(UTF8 lead);

bool isLegalUTF8(const UTF8* source, int length);
// Walks the text sequence by sequence; on failure *source is left at the offending sequence.
bool isLegalUTF8String(const UTF8** source, const UTF8* sourceEnd);

ConversionResult convertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags);
ConversionResult convertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart,
                                    UTF32* targetEnd, ConversionFlags flags);
ConversionResult convertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart,
                                    UTF8* targetEnd, ConversionFlags flags);

}  // namespace lumo2d
