#pragma once
// Reads numbers written in the decimal style: an optional sign, digits with optional "," group
// separators, and an optional "." fraction; blanks around the number are allowed. Anything else,
// the empty string included, is not a number.

#include <optional>
#include <string_view>

namespace plat {

class NumberFormatter {
public:
    enum class Style { Decimal };

    explicit NumberFormatter(Style style = Style::Decimal) : m_style(style) {}

    Style numberStyle() const { return m_style; }
    std::optional<double> numberFromString(std::string_view text) const;

private:
    Style m_style;
};

}  // namespace plat
