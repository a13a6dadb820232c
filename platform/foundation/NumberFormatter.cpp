/*
 * Turns decimal text into a double by copying sign, digits and point into a plain string and
 * converting that with std::from_chars, which ignores the locale. For example, " -1,234.5 " is
 * trimmed, becomes "-1234.5" and yields -1234.5.
 */
#include "platform/foundation/NumberFormatter.h"

#include <cctype>
#include <charconv>
#include <string>

namespace plat {

std::optional<double> NumberFormatter::numberFromString(std::string_view text) const {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    std::string plain;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        // A plus sign is dropped because from_chars does not accept one.
        if (text[i] == '-') {
            plain += '-';
        }
        ++i;
    }
    bool digits = false;
    bool fraction = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            plain += c;
            // Commas count only after a first digit and before the point; group sizes are not
            // checked, so "1,23" reads as 123.
            digits = true;
        } else if (c == ',' && !fraction && digits) {
            continue;
        } else if (c == '.' && !fraction) {
            plain += c;
            fraction = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    double value = 0;
    auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A value out of double's range ends here as nothing.
    if (error != std::errc() || end != plain.data() + plain.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace plat
