#include "platform/foundation/NumberFormatter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// What a page's script answers may look like, and what the decimal style reads from them.
TEST(NumberFormatter, ReadsDecimalTextAndNothingElse) {
    struct Case {
        std::string text;
        std::optional<double> number;
    };
    const std::vector<Case> cases = {
        {"960", 960},           {" 540 ", 540},
        {"-12.5", -12.5},       {"+3", 3},
        {"1,234.5", 1234.5},    {".5", 0.5},
        {"", std::nullopt},     {"-", std::nullopt},
        {"12px", std::nullopt}, {"1.2.3", std::nullopt},
        {"1e3", std::nullopt},  {"NaN", std::nullopt},
        {",5", std::nullopt},
    };
    const plat::NumberFormatter formatter;
    for (const auto& c : cases) {
        EXPECT_EQ(formatter.numberFromString(c.text), c.number) << '"' << c.text << '"';
    }
}

}  // namespace
