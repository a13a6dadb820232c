#include "platform/ui/OverlayPainter.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/ControlPainters.h"

#include <algorithm>

namespace plat::ui {

namespace {

constexpr double kAlertWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kMargin = 16;
constexpr Color kDim{0, 0, 0, 0.4};
constexpr Color kPanel{0.97, 0.97, 0.97, 1};
constexpr Color kSeparator{0.8, 0.8, 0.8, 1};

void separator(GraphicsContext& context, const Point& from, const Point& to) {
    BezierPath line;
    line.setLineWidth(0.5);
    line.moveToPoint(from);
    line.addLineToPoint(to);
    context.setStrokeColor(kSeparator);
    context.strokePath(line);
}

}  // namespace

void paintAlertOverlay(GraphicsContext& context, AlertView& alert, const Rect& area) {
    context.saveGState();
    context.setFillColor(kDim);
    context.fillRect(area);

    const Font titleFont = Font::boldSystemFontOfSize(17);
    const Font messageFont = Font::systemFontOfSize(13);
    const double textWidth = kAlertWidth - 2 * kMargin;
    const Size title = GraphicsContext::sizeOfText(alert.title(), titleFont, textWidth);
    const Size message = GraphicsContext::sizeOfText(alert.message(), messageFont, textWidth);
    const auto& buttons = alert.buttonTitles();
    const bool sideBySide = buttons.size() == 2;
    const double buttonRows = sideBySide ? 1 : static_cast<double>(buttons.size());
    const double textHeight =
        20 + (alert.title().empty() ? 0 : title.height) + (alert.message().empty() ? 0 : 4 + message.height) + 20;
    const double height = textHeight + buttonRows * kButtonHeight;
    const Rect panel(area.midX() - kAlertWidth / 2, area.midY() - height / 2, kAlertWidth, height);

    context.setFillColor(kPanel);
    context.fillPath(BezierPath::bezierPathWithRoundedRect(panel, 13));
    double y = panel.y() + 20;
    if (!alert.title().empty()) {
        context.drawText(alert.title(), Rect(panel.x() + kMargin, y, textWidth, title.height), titleFont,
                         Color::blackColor(), TextAlignment::Center);
        y += title.height + 4;
    }
    if (!alert.message().empty()) {
        context.drawText(alert.message(), Rect(panel.x() + kMargin, y, textWidth, message.height), messageFont,
                         Color::blackColor(), TextAlignment::Center);
    }
    const double top = panel.y() + textHeight;
    const Font buttonFont = Font::systemFontOfSize(17);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Rect cell = sideBySide ? Rect(panel.x() + kAlertWidth / 2 * i, top, kAlertWidth / 2, kButtonHeight)
                                     : Rect(panel.x(), top + kButtonHeight * i, kAlertWidth, kButtonHeight);
        separator(context, {cell.x(), cell.y()}, {cell.maxX(), cell.y()});
        if (sideBySide && i == 1) {
            separator(context, {cell.x(), cell.y()}, {cell.x(), cell.maxY()});
        }
        const Size size = GraphicsContext::sizeOfText(buttons[i], buttonFont);
        context.drawText(buttons[i], Rect(cell.x(), cell.midY() - size.height / 2, cell.width(), size.height),
                         buttonFont, kTintColor, TextAlignment::Center, false);
    }
    context.restoreGState();
}

}  // namespace plat::ui
