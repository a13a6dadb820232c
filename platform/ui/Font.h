#pragma once
// Fonts and text alignment of the views: the drawing context's.

#include "platform/graphics/Font.h"

namespace plat::ui {

using plat::Font;
using plat::TextAlignment;

}  // namespace plat::ui
