#pragma once
// The engine's small text utilities: printf-style formatting, the number parser of every
// engine loader, the next power of two for texture sizes, and UTF-8 <-> UTF-16 for labels
// with the character classes the line breaker needs. Nothing here throws or logs; failures
// come back as false.

#include "engine/base/ConvertUTF.h"

#include <cstddef>
#include <string>
#include <vector>

namespace lumo2d {

// Formats like printf; a longer text is cut at 102399 characters.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace utils {
// C atof of the text with at most seven characters kept after the decimal point; null gives 0.
double atof(const char* text);
}  // namespace utils

// Smallest power of two not below x for 1 <= x <= 2^30; 0 for x <= 0.
int nextPowerOfTwo(int x);

// Byte length of the built-in statistics digit sheet.
int builtinFpsImageLength();

bool utf8ToUtf16(const std::string& utf8, std::u16string& out);
bool utf16ToUtf8(const std::u16string& utf16, std::string& out);

// Converts strictly into the caller's buffer at result, which holds resultCapacity bytes, with
// units of width 1 (validated copy), 2 (UTF-16) or 4 (UTF-32). On success result is advanced
// past what was written; on failure error points at the sequence where conversion stopped.
// Any other width does nothing and succeeds.
bool convertUTF8toWide(int width, const std::string& utf8, char*& result, size_t resultCapacity, const UTF8*& error);

// Honours a leading byte-order mark, byte-swapped or not; strict.
bool convertUTF16toUTF8String(const std::u16string& utf16, std::string& out);

bool isUnicodeSpace(char16_t ch);
bool isCJKUnicode(char16_t ch);

// Removes the trailing run of white space.
void utf16TrimTrailingSpace(std::vector<char16_t>& str);
// Index of the last unit that differs from c, or 0xFFFFFFFF when there is none.
unsigned int utf16FindLastNotChar(const std::vector<char16_t>& str, char16_t c);

}  // namespace lumo2d
