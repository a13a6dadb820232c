/*
 * Paints one overlay from back to front: the dimming, the panel, its text, the fields and the
 * buttons. The panel, field and button rectangles come from Overlay::layout, but the title and
 * message are placed here with their own arithmetic. Their fonts, text width and paddings must
 * therefore match those in layout, or the text would run out of the block reserved for it.
 */
#include "platform/ui/OverlayPainter.h"

#include "platform/ui/ControlPainters.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace plat::ui {

namespace {

constexpr Color kDim{0, 0, 0, 0.4};
constexpr Color kPanel{0.97, 0.97, 0.97, 1};
constexpr Color kSeparator{0.8, 0.8, 0.8, 1};
constexpr Color kDestructive{1, 0.23, 0.19, 1};

void separator(GraphicsContext& context, const Point& from, const Point& to) {
    BezierPath line;
    line.setLineWidth(0.5);
    line.moveToPoint(from);
    line.addLineToPoint(to);
    context.setStrokeColor(kSeparator);
    context.strokePath(line);
}

// A text field of the panel, painted as the field paints itself, at `rect`.
void paintField(GraphicsContext& context, TextField& field, const Rect& rect) {
    // Resized only when needed, so the field's content fits the rectangle it is painted in. The
    // frame's origin does not matter, as the translation below places the field.
    if (field.frame().size != rect.size) {
        field.setFrame(Rect(0, 0, rect.width(), rect.height()));
    }
    context.saveGState();
    // Subtracting the bounds origin puts the visible part at the rectangle: with bounds starting
    // at x 5 and a rectangle at x 41, the shift is 36.
    context.translateCTM(rect.x() - field.bounds().x(), rect.y() - field.bounds().y());
    context.setFillColor(Color::whiteColor());
    context.fillRect(field.bounds());
    context.setStrokeColor(kSeparator);
    context.setLineWidth(1);
    const Rect b = field.bounds();
    // The half-point inset keeps the one-point line inside the bounds.
    context.strokeRect(Rect(b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1));
    paintViewContent(context, field);
    context.restoreGState();
}

}  // namespace

void paintOverlay(GraphicsContext& context, const Overlay& overlay, const Rect& window) {
    context.saveGState();
    context.setFillColor(kDim);
    context.fillRect(overlay.areaIn(window));

    const Overlay::Layout layout = overlay.layout(window);
    const Rect& panel = layout.panel;
    context.setFillColor(kPanel);
    context.fillPath(BezierPath::bezierPathWithRoundedRect(panel, 13));

    const Font titleFont = Font::boldSystemFontOfSize(17);
    const Font messageFont = Font::systemFontOfSize(13);
    const double textWidth = panel.width() - 2 * Overlay::kMargin;
    // The same 20 points of padding that layout counts above the text.
    double y = panel.y() + 20;
    if (!overlay.title.empty()) {
        const Size title = GraphicsContext::sizeOfText(overlay.title, titleFont, textWidth);
        context.drawText(overlay.title, Rect(panel.x() + Overlay::kMargin, y, textWidth, title.height), titleFont,
                         Color::blackColor(), TextAlignment::Center);
        y += title.height + 4;
    }
    if (!overlay.message.empty()) {
        const Size message = GraphicsContext::sizeOfText(overlay.message, messageFont, textWidth);
        context.drawText(overlay.message, Rect(panel.x() + Overlay::kMargin, y, textWidth, message.height), messageFont,
                         Color::blackColor(), TextAlignment::Center);
    }
    for (size_t i = 0; i < overlay.fields.size(); ++i) {
        // The layout holds one rectangle for each field, in the same order, so one index serves
        // both.
        paintField(context, *overlay.fields[i], layout.fields[i]);
    }
    const Font buttonFont = Font::systemFontOfSize(17);
    for (size_t i = 0; i < overlay.buttons.size(); ++i) {
        const Rect& cell = layout.buttons[i];
        // No line above the first button when nothing stands over it, as in a sheet without text.
        if (i > 0 || layout.textHeight > 0 || !overlay.fields.empty()) {
            separator(context, {cell.x(), cell.y()}, {cell.maxX(), cell.y()});
        }
        // True for the right one of two buttons side by side, which gets a line on its left.
        if (cell.x() > panel.x()) {
            separator(context, {cell.x(), cell.y()}, {cell.x(), cell.maxY()});
        }
        const auto& button = overlay.buttons[i];
        const Size size = GraphicsContext::sizeOfText(button.title, buttonFont);
        context.drawText(button.title, Rect(cell.x(), cell.midY() - size.height / 2, cell.width(), size.height),
                         buttonFont, button.destructive ? kDestructive : kTintColor, TextAlignment::Center, false);
    }
    context.restoreGState();
}

}  // namespace plat::ui
