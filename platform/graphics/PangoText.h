#pragma once
// For this library's sources only: text laid out by pango as the drawing context draws it.

#include "platform/graphics/Font.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>

namespace plat {

// A layout of the text in the font, with the font options every drawing uses; `width` > 0 wraps
// (or ellipsizes) at that width. The caller unrefs it.
PangoLayout* makePangoLayout(cairo_t* cr, const std::string& text, const Font& font, double width, bool wraps,
                             TextAlignment alignment);

}  // namespace plat
