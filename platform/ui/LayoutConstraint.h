#pragma once
// The constraint forms the screens use: a subview's edges pinned to its superview's ("H:|[v]|",
// "V:|[v]|"), a fixed width or height ("H:[v(320)]"), and centring in the superview. The view that
// holds a constraint applies it to the constrained subview when it lays out. Inside a scroll view
// the edge forms pin to the content origin and leave the size to the code.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

class View;

enum class LayoutAttribute { Leading, Trailing, Top, Bottom, Width, Height, CenterX, CenterY };

struct LayoutConstraint {
    std::weak_ptr<View> item;
    LayoutAttribute attribute = LayoutAttribute::Leading;
    double constant = 0;

    // Parses "H:|[name]|", "V:|[name]|", "H:[name(120)]" and their halves ("H:|[name]").
    // Throws ProgrammingError naming the format when it is not one of these or names an unknown view.
    static std::vector<LayoutConstraint> constraintsWithVisualFormat(
        const std::string& format, const std::map<std::string, std::shared_ptr<View>>& views);
    // Centre, width or height of the item against its superview (constant: the size or the offset).
    static LayoutConstraint constraintWithItem(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                               double constant = 0);
};

}  // namespace plat::ui
