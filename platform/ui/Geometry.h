#pragma once
// The view tree's geometry: the drawing context's points, sizes, rectangles, insets and transforms.

#include "platform/graphics/Geometry.h"

namespace plat::ui {

using plat::EdgeInsets;
using plat::Point;
using plat::Rect;
using plat::Size;
using plat::Transform;

}  // namespace plat::ui
