#pragma once
// Text ranges counted in UTF-16 units, as the text-editing delegates receive them, over UTF-8
// strings. A character outside the Basic Multilingual Plane counts two units.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ui {

struct Range {
    long location = 0;
    long length = 0;
    bool operator==(const Range&) const = default;
};

long utf16Length(std::string_view text);
// The empty range at the end of the text (where typing inserts).
Range endRange(std::string_view text);
// The last code point of the text (what backspace removes); empty at an empty text.
Range lastCharacterRange(std::string_view text);
// The text with the range replaced; a range beyond the text is cut to it.
std::string replacingRange(std::string_view text, Range range, std::string_view replacement);
// Byte offsets of the character boundaries before and after `at` (the text's ends stay put). A
// character is a code point; in malformed UTF-8 a lead byte with the continuation bytes that follow
// it (as many as it asks for), or a byte that fits nowhere, alike both ways.
size_t previousBoundary(std::string_view text, size_t at);
size_t nextBoundary(std::string_view text, size_t at);
// The UTF-16 range of the bytes [from, to).
Range utf16Range(std::string_view text, size_t from, size_t to);
// The text split into code points (keys typed one at a time).
std::vector<std::string> codePoints(std::string_view text);

}  // namespace plat::ui
