#include "platform/ui/TextRange.h"

#include <algorithm>

namespace plat::ui {

namespace {

size_t sequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The end of the character that starts at `at`: its lead byte and the continuation bytes the lead
// asks for, as far as they are there. A byte that fits nowhere is a character of its own.
size_t characterEnd(std::string_view text, size_t at) {
    const size_t expected = sequenceLength(static_cast<unsigned char>(text[at]));
    size_t end = at + 1;
    while (end < text.size() && end - at < expected && isContinuation(text[end])) {
        ++end;
    }
    return end;
}

// UTF-16 units of the character [at, end): two for a whole four-byte sequence.
long unitsOf(size_t at, size_t end) {
    return end - at == 4 ? 2 : 1;
}

// Byte offset of a UTF-16 unit offset (rounded up to a whole code point).
size_t byteOffset(std::string_view text, long units) {
    size_t at = 0;
    long counted = 0;
    while (at < text.size() && counted < units) {
        const size_t end = characterEnd(text, at);
        counted += unitsOf(at, end);
        at = end;
    }
    return at;
}

}  // namespace

long utf16Length(std::string_view text) {
    long units = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = characterEnd(text, at);
        units += unitsOf(at, end);
        at = end;
    }
    return units;
}

Range endRange(std::string_view text) {
    return {utf16Length(text), 0};
}

Range lastCharacterRange(std::string_view text) {
    if (text.empty()) {
        return {0, 0};
    }
    const size_t last = previousBoundary(text, text.size());
    return {utf16Length(text.substr(0, last)), utf16Length(text.substr(last))};
}

std::string replacingRange(std::string_view text, Range range, std::string_view replacement) {
    size_t from = byteOffset(text, std::max(0L, range.location));
    size_t to = byteOffset(text, std::max(0L, range.location) + std::max(0L, range.length));
    std::string result(text.substr(0, from));
    result += replacement;
    result += text.substr(to);
    return result;
}

size_t previousBoundary(std::string_view text, size_t at) {
    at = std::min(at, text.size());
    if (at == 0) {
        return 0;
    }
    // The character holding the byte before `at` starts at most three continuation bytes back.
    for (size_t start = at - 1, steps = 0;; --start, ++steps) {
        if (!isContinuation(text[start])) {
            return characterEnd(text, start) >= at ? start : at - 1;
        }
        if (start == 0 || steps == 3) {
            return at - 1;
        }
    }
}

size_t nextBoundary(std::string_view text, size_t at) {
    return at >= text.size() ? text.size() : characterEnd(text, at);
}

Range utf16Range(std::string_view text, size_t from, size_t to) {
    from = std::min(from, text.size());
    to = std::clamp(to, from, text.size());
    return {utf16Length(text.substr(0, from)), utf16Length(text.substr(from, to - from))};
}

std::vector<std::string> codePoints(std::string_view text) {
    std::vector<std::string> points;
    for (size_t at = 0; at < text.size();) {
        const size_t end = characterEnd(text, at);
        points.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return points;
}

}  // namespace plat::ui
