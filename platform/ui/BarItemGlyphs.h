#pragma once
// How a bar button item shows its system item: a standard title (Done, Cancel, Edit, Save, Undo,
// Redo, "+") or a drawn glyph (camera, media keys, refresh, stop, reply, action, search, trash,
// compose, organize, bookmarks, page curl), the width an item takes on a bar, and what a bar does
// when an item it shows changes.

#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/BarButtonItem.h"

#include <functional>
#include <memory>
#include <string>

namespace plat::ui {

// The standard title of a titled system item; empty for glyphs, spaces and None.
std::string systemItemTitle(BarButtonSystemItem item);

// Whether the system item is shown as a glyph.
bool hasSystemItemGlyph(BarButtonSystemItem item);

// Strokes or fills the item's glyph, about 22 points square, centred in `rect`.
void paintSystemItemGlyph(GraphicsContext& context, BarButtonSystemItem item, const Rect& rect, const Color& color);

// What the item takes on a bar: its own width when set, else at least `minimum`, widened to fit
// its title (or its system item's).
double barItemWidth(const BarButtonItem& item, double minimum);

class View;

// What an item shown on `bar` runs when it changes: the bar is drawn and laid out again (on the
// main queue when the change is made elsewhere).
std::function<void()> barItemChangeHandler(std::weak_ptr<View> bar);

}  // namespace plat::ui
