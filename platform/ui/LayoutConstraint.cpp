/*
 * Turns a short layout string into at most three constraints on one named view. The parser checks
 * the string from left to right, and each step relies on a failed assertion not returning, since
 * later indexing assumes the earlier checks held.
 */
#include "platform/ui/LayoutConstraint.h"

#include "platform/core/Assert.h"

#include <cstdlib>
#include <optional>

namespace plat::ui {

std::vector<LayoutConstraint> LayoutConstraint::constraintsWithVisualFormat(
    const std::string& format, const std::map<std::string, std::shared_ptr<View>>& views) {
    // [HV] ':' ['|'] '[' name ['(' size ')'] ']' ['|']
    auto fail = [&format] { ZK_ASSERT(false, "Unable to parse constraint format: " + format); };
    // Five characters is the shortest valid form, "H:[v]", and makes the indexing below valid.
    if (format.size() < 5 || (format[0] != 'H' && format[0] != 'V') || format[1] != ':') {
        fail();
    }
    bool horizontal = format[0] == 'H';
    size_t i = 2;
    bool leading = format[i] == '|';
    i += leading ? 1 : 0;
    size_t close = format.find(']', i);
    if (format[i] != '[' || close == std::string::npos) {
        fail();
    }
    // For "H:|[v(320)]" i is 3 and close is 10, so inside is "v(320)"; the name becomes "v" and
    // the result is Leading 0 and Width 320.
    std::string inside = format.substr(i + 1, close - i - 1);
    std::string rest = format.substr(close + 1);
    if (!rest.empty() && rest != "|") {
        fail();
    }
    std::string name = inside;
    std::optional<double> size;
    if (auto open = inside.find('('); open != std::string::npos) {
        if (inside.back() != ')') {
            fail();
        }
        name = inside.substr(0, open);
        std::string number = inside.substr(open + 1, inside.size() - open - 2);
        char* end = nullptr;
        double value = std::strtod(number.c_str(), &end);
        // strtod leaves end at the first character it cannot use, so "12pt" fails here. An empty
        // number, from "v()", needs its own test because end is then at the terminator.
        if (number.empty() || *end != '\0') {
            fail();
        }
        size = value;
    }
    auto found = views.find(name);
    // A key mapped to a null view fails like a missing one.
    ZK_ASSERT(found != views.end() && found->second,
              "Unable to parse constraint format: " + name + " is not a key in the views dictionary");
    std::vector<LayoutConstraint> constraints;
    if (leading) {
        constraints.push_back({found->second, horizontal ? LayoutAttribute::Leading : LayoutAttribute::Top, 0});
    }
    if (!rest.empty()) {
        constraints.push_back({found->second, horizontal ? LayoutAttribute::Trailing : LayoutAttribute::Bottom, 0});
    }
    if (size) {
        constraints.push_back({found->second, horizontal ? LayoutAttribute::Width : LayoutAttribute::Height, *size});
    }
    return constraints;
}

LayoutConstraint LayoutConstraint::constraintWithItem(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                                      double constant) {
    return {item, attribute, constant};
}

}  // namespace plat::ui
