/*
 * Paints toolbars, navigation bars and tab bars from their current state, asking the bar for the
 * rectangle of each item. Each painter first lays down the background and hairline, then the
 * contents on top. Toolbars and navigation bars share paintItem(), which chooses between image,
 * glyph and title; a tab bar draws only titles. The navigation bar also tracks how far its items
 * reach in from both edges, because its title has to fit between them.
 */
#include "platform/ui/BarPainters.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/BarItemGlyphs.h"
#include "platform/ui/ControlPainters.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Toolbar.h"

#include <algorithm>
#include <cmath>

namespace plat::ui {

namespace {

constexpr Color kBarBackground{0.97, 0.97, 0.97, 1};
constexpr Color kBlackBarBackground{0.1, 0.1, 0.1, 1};
constexpr Color kHairline{0.7, 0.7, 0.7, 1};
constexpr Color kUnselectedTab{0.57, 0.57, 0.57, 1};
constexpr double kTitleSpill = 16;

void fill(GraphicsContext& context, const Rect& rect, const Color& color) {
    context.setFillColor(color);
    context.fillRect(rect);
}

void drawCentred(GraphicsContext& context, const std::string& text, const Rect& rect, const Font& font,
                 const Color& color, TextAlignment alignment = TextAlignment::Center) {
    drawCentredText(context, text, rect, font, color, alignment, false);
}

// The background (unless the bar has a colour of its own) and the hairline on the content side.
void paintBackground(GraphicsContext& context, View& bar, const Color& background, bool hairlineAtBottom) {
    const Rect b = bar.bounds();
    // A bar with its own colour is not filled here, but it still gets the hairline.
    if (!bar.backgroundColor()) {
        fill(context, b, background);
    }
    // The line lies inside the bounds: for a bar from y = 0 to 44 with the hairline at the bottom,
    // it covers 43.5 to 44.
    fill(context, Rect(b.x(), hairlineAtBottom ? b.maxY() - 0.5 : b.y(), b.width(), 0.5), kHairline);
}

// The image as a template: its shape in the tint, kept only by its alpha (as bars show item images).
Image templateImage(const Image& image, const Color& tint) {
    // The pixels are rewritten in a local copy, since the item's image is const and has to serve
    // again with other tints.
    Image tinted = image;
    uint32_t* pixels = tinted.mutablePixels();
    const size_t count = size_t(tinted.width()) * size_t(tinted.height());
    // Clamping comes before the conversion, so a component outside 0 to 1 cannot wrap around in
    // eight bits.
    auto byte = [](double c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
    for (size_t i = 0; i < count; ++i) {
        // The top byte is the pixel's alpha, and it scales the tint's alpha. A pixel of alpha 128
        // under a tint of alpha 0.35 gives 128 / 255 * 0.35 * 255 = 44.8, stored as 45.
        pixels[i] = premultipliedPixel(byte(tint.red), byte(tint.green), byte(tint.blue),
                                       byte((pixels[i] >> 24) / 255.0 * tint.alpha));
    }
    return tinted;
}

// An item in its rectangle: its image as a template, else its title, its system item's glyph or title, tinted; dimmed
// when disabled. A title may spill a little beyond the item's rectangle, within the bar. Spaces and custom views (which
// are views of their own) paint nothing here.
void paintItem(GraphicsContext& context, const View& bar, const BarButtonItem& item, const Rect& rect,
               const Color& tint) {
    if (item.isSpace() || item.customView() || rect.isEmpty()) {
        return;
    }
    Color color = tint;
    if (!item.isEnabled()) {
        color.alpha *= 0.35;
    }
    if (const auto& image = item.image()) {
        // Pixels become points through the scale, with 1 standing in for a scale that is not
        // positive. An image 44 pixels wide at scale 2 is drawn 22 points wide, centred and not
        // fitted to the rectangle.
        const double s = image->scale() > 0 ? image->scale() : 1;
        const Size size{image->width() / s, image->height() / s};
        context.drawImage(templateImage(*image, color),
                          Rect(rect.midX() - size.width / 2, rect.midY() - size.height / 2, size.width, size.height));
        return;
    }
    // A title set on the item takes precedence over its system item's glyph.
    if (item.title().empty() && hasSystemItemGlyph(item.systemItem())) {
        paintSystemItemGlyph(context, item.systemItem(), rect, color);
        return;
    }
    const std::string title = item.title().empty() ? systemItemTitle(item.systemItem()) : item.title();
    const bool bold = item.style() == BarButtonItemStyle::Done || item.systemItem() == BarButtonSystemItem::Done;
    const Rect b = bar.bounds();
    // The spill is cut off at the bar's edges. In a bar from 0 to 320, an item from 60 to 104 may
    // draw its title between 44 and 120.
    const double x0 = std::max(b.x(), rect.x() - kTitleSpill);
    const double x1 = std::min(b.maxX(), rect.maxX() + kTitleSpill);
    drawCentred(context, title, Rect(x0, rect.y(), x1 - x0, rect.height()),
                bold ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(17), color);
}

}  // namespace

void paintToolbar(GraphicsContext& context, Toolbar& toolbar) {
    paintBackground(context, toolbar, kBarBackground, false);
    for (const auto& item : toolbar.items()) {
        paintItem(context, toolbar, *item, toolbar.rectForItem(item), kTintColor);
    }
}

void paintNavigationBar(GraphicsContext& context, NavigationBar& bar) {
    const bool black = bar.barStyle() != BarStyle::Default;
    paintBackground(context, bar, black ? kBlackBarBackground : kBarBackground, true);
    const Color tint = black ? Color::whiteColor() : kTintColor;
    NavigationItem* item = bar.topItem();
    // The background is already painted here, so a bar without a top item still shows as an empty
    // bar.
    if (!item) {
        return;
    }
    const Rect b = bar.bounds();
    // How far the contents reach in from the left and right edges of the bar; the title's inset
    // comes from these.
    double left = 0;
    double right = 0;
    if (bar.showsBackButton()) {
        // A null item asks the bar for the back button's rectangle.
        const Rect back = bar.rectForItem(nullptr);
        BezierPath chevron;
        chevron.moveToPoint({back.x() + 18, back.midY() - 10});
        chevron.addLineToPoint({back.x() + 9, back.midY()});
        chevron.addLineToPoint({back.x() + 18, back.midY() + 10});
        chevron.setLineWidth(3);
        chevron.setLineCapStyle(LineCap::Round);
        chevron.setLineJoinStyle(LineJoin::Round);
        context.setStrokeColor(tint);
        context.strokePath(chevron);
        drawCentred(context, localized("Back"), Rect(back.x() + 24, back.y(), back.width() - 24, back.height()),
                    Font::systemFontOfSize(17), tint, TextAlignment::Left);
        left = back.width();
    }
    for (const auto& items : {item->leftBarButtonItems(), item->rightBarButtonItems()}) {
        for (const auto& barItem : items) {
            const Rect rect = bar.rectForItem(barItem);
            paintItem(context, bar, *barItem, rect, tint);
            // An item with an empty rectangle paints nothing and must not push the title aside
            // either.
            if (rect.isEmpty()) {
                continue;
            }
            // The side is judged by where the item lies, not by the list it came from; an item
            // exactly in the middle counts as right.
            if (rect.midX() < b.midX()) {
                left = std::max(left, rect.maxX() - b.x());
            } else {
                right = std::max(right, b.maxX() - rect.x());
            }
        }
    }
    if (!item->titleView()) {
        // Centred on the bar, kept clear of the items on both sides.
        const double inset = std::max(left, right) + 4;
        drawCentred(context, item->title(),
                    Rect(b.x() + inset, b.y(), std::max(0.0, b.width() - 2 * inset), b.height()),
                    Font::boldSystemFontOfSize(17), black ? Color::whiteColor() : Color::blackColor());
    }
}

void paintTabBar(GraphicsContext& context, TabBar& bar) {
    paintBackground(context, bar, kBarBackground, false);
    const auto& titles = bar.itemTitles();
    // A selected index that matches no title leaves every tab in the unselected colour.
    for (long i = 0; i < static_cast<long>(titles.size()); ++i) {
        drawCentred(context, titles[static_cast<size_t>(i)], bar.rectForItemAtIndex(i), Font::systemFontOfSize(12),
                    i == bar.selectedIndex() ? kTintColor : kUnselectedTab);
    }
}

}  // namespace plat::ui
