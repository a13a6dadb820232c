/*
 * Turns the text of a Range field and a file's size into the bytes to serve. resolveRange() checks
 * the unit, splits the text at the dash and reads either a suffix length or a first and optional
 * last position, using trim() and number(). Text it cannot read selects the whole file; only a
 * readable range that lies outside the file is unsatisfiable.
 */
#include "platform/http/ByteRange.h"

#include <charconv>
#include <string_view>

namespace plat::http {

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The digits must fill the whole text: "12x", "+5", an empty text and a number too large for 64
// bits all give nothing.
std::optional<uint64_t> number(std::string_view text) {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

RangeResult resolveRange(const std::optional<std::string>& field, uint64_t size) {
    // An empty file has no last byte, and size - 1 would wrap to the largest 64-bit number.
    RangeResult whole{RangeKind::Whole, {0, size == 0 ? 0 : size - 1}};
    if (!field) {
        return whole;
    }
    std::string_view text = trim(*field);
    constexpr std::string_view unit = "bytes=";
    if (text.substr(0, unit.size()) != unit) {
        return whole;
    }
    text = trim(text.substr(unit.size()));
    auto dash = text.find('-');
    if (dash == std::string_view::npos || text.find(',') != std::string_view::npos) {
        return whole;
    }
    auto firstText = trim(text.substr(0, dash));
    auto lastText = trim(text.substr(dash + 1));
    if (firstText.empty()) {
        auto suffix = number(lastText);
        if (!suffix) {
            return whole;
        }
        if (*suffix == 0 || size == 0) {
            return {RangeKind::Unsatisfiable, {}};
        }
        // "-500" asks for the last 500 bytes: 500 to 999 of a 1000-byte file, but 0 to 199 of a
        // 200-byte one.
        uint64_t count = std::min(*suffix, size);
        return {RangeKind::Partial, {size - count, size - 1}};
    }
    auto first = number(firstText);
    if (!first) {
        return whole;
    }
    uint64_t last = size == 0 ? 0 : size - 1;
    if (!lastText.empty()) {
        auto given = number(lastText);
        if (!given || *given < *first) {
            return whole;
        }
        // An end past the file is cut back: "900-2000" of 1000 bytes gives 900 to 999.
        last = std::min(*given, last);
    }
    // Also catches every start in an empty file. It comes after the order check, so a reversed
    // range is ignored even when it starts past the end.
    if (*first >= size) {
        return {RangeKind::Unsatisfiable, {}};
    }
    return {RangeKind::Partial, {*first, last}};
}

}  // namespace plat::http
