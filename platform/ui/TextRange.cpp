#include "platform/ui/TextRange.h"

#include <algorithm>

namespace plat::ui {

namespace {

size_t sequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Byte offset of a UTF-16 unit offset (rounded up to a whole code point).
size_t byteOffset(std::string_view text, long units) {
    size_t at = 0;
    long counted = 0;
    while (at < text.size() && counted < units) {
        size_t n = sequenceLength(static_cast<unsigned char>(text[at]));
        counted += n == 4 ? 2 : 1;
        at = std::min(text.size(), at + n);
    }
    return at;
}

}  // namespace

long utf16Length(std::string_view text) {
    long units = 0;
    for (size_t at = 0; at < text.size();) {
        size_t n = sequenceLength(static_cast<unsigned char>(text[at]));
        units += n == 4 ? 2 : 1;
        at += n;
    }
    return units;
}

Range endRange(std::string_view text) {
    return {utf16Length(text), 0};
}

Range lastCharacterRange(std::string_view text) {
    auto points = codePoints(text);
    if (points.empty()) {
        return {0, 0};
    }
    long last = utf16Length(points.back());
    return {utf16Length(text) - last, last};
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
    while (at > 0) {
        --at;
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            break;
        }
    }
    return at;
}

size_t nextBoundary(std::string_view text, size_t at) {
    if (at >= text.size()) {
        return text.size();
    }
    return std::min(text.size(), at + sequenceLength(static_cast<unsigned char>(text[at])));
}

Range utf16Range(std::string_view text, size_t from, size_t to) {
    from = std::min(from, text.size());
    to = std::clamp(to, from, text.size());
    return {utf16Length(text.substr(0, from)), utf16Length(text.substr(from, to - from))};
}

std::vector<std::string> codePoints(std::string_view text) {
    std::vector<std::string> points;
    for (size_t at = 0; at < text.size();) {
        size_t n = std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        points.emplace_back(text.substr(at, n));
        at += n;
    }
    return points;
}

}  // namespace plat::ui
