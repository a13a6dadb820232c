#pragma once
// Reading points, sizes and rectangles from their property-list text, {x,y} and {{x,y},{w,h}}.
// Text that breaks the form gives the type's zero value; numbers are not validated.

#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

#include <string>
#include <vector>

namespace lumo2d {

// Splits "{a,b}" into its two parts; false (and parts emptied) unless there are exactly two
// non-empty parts between the first "{" and the first "}".
bool splitWithForm(const std::string& text, std::vector<std::string>& parts);

Vec2 pointFromString(const std::string& text);
Size sizeFromString(const std::string& text);
Rect rectFromString(const std::string& text);

}  // namespace lumo2d
