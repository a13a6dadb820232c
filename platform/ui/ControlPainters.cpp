/*
 * Draws the built-in views' own content into a graphics context. paintViewContent finds the view's
 * concrete type and hands it to one painter, which reads the view's current state and issues the
 * drawing calls; the bars go to painters from BarPainters.h. Shapes go through strokeShape and
 * fillShape, and much of the text through drawCentredText, which is also open to other callers.
 * Later calls paint over earlier ones, so the order of steps inside a painter matters. Painters
 * that clip or change alpha save the context's state first and restore it afterwards.
 */
#include "platform/ui/ControlPainters.h"

#include "platform/ui/BarPainters.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"

#include <algorithm>
#include <cmath>

namespace plat::ui {

namespace {

constexpr Color kTrackGray{0.78, 0.78, 0.8, 1};
constexpr Color kKnobShadow{0, 0, 0, 0.25};
constexpr Color kSwitchOn{0.3, 0.85, 0.39, 1};
constexpr Color kPlaceholder{0.7, 0.7, 0.72, 1};
constexpr Color kSelection{0.7, 0.84, 1, 1};
constexpr double kCaretWidth = 2;
constexpr double kDisabledAlpha = 0.35;  // a disabled button's title, and its image unless the state has its own

// Never scales or clips: a size larger than the rectangle spills over equally on opposite sides.
Rect centred(const Size& size, const Rect& in) {
    return Rect(in.midX() - size.width / 2, in.midY() - size.height / 2, size.width, size.height);
}

// The path is taken by value, because the line width is set on it and the caller's path must stay
// as it was.
void strokeShape(GraphicsContext& context, BezierPath path, double width, const Color& color) {
    path.setLineWidth(width);
    context.setStrokeColor(color);
    context.strokePath(path);
}

void fillShape(GraphicsContext& context, const BezierPath& path, const Color& color) {
    context.setFillColor(color);
    context.fillPath(path);
}

void paintLabel(GraphicsContext& context, Label& label) {
    // Any line count other than 1 wraps, 0 included.
    const bool wraps = label.numberOfLines() != 1;
    drawCentredText(context, label.text(), label.bounds(), label.font(), label.textColor(), label.textAlignment(),
                    wraps);
}

void paintButton(GraphicsContext& context, Button& button) {
    const unsigned state = button.state();
    const Rect bounds = button.bounds();
    // Stretched over the whole bounds and drawn first, so the image and title lie on top.
    if (auto background = button.backgroundImageForState(state)) {
        context.drawImage(*background, bounds);
    }
    const std::string title = button.titleForState(state);
    const auto image = button.imageForState(state);
    // A missing image or title counts as zero wide, so what is there is centred as one group. With
    // bounds 100 wide, an image of 20 and a title of 60, total is 80, the image starts at 10 and
    // the title at 30.
    const Size imageSize = image ? image->size() : Size{};
    const Size titleSize = title.empty() ? Size{} : GraphicsContext::sizeOfText(title, button.font());
    const double total = imageSize.width + titleSize.width;
    double x = bounds.midX() - total / 2;
    if (image) {
        // The alpha is undone before the title is drawn, since the title fades through its own
        // colour below and would otherwise be faded twice.
        const bool faded = !button.isEnabled() && !button.hasImageForState(state);
        if (faded) {
            context.saveGState();
            context.setAlpha(kDisabledAlpha);
        }
        context.drawImage(*image, Rect(x, bounds.midY() - imageSize.height / 2, imageSize.width, imageSize.height));
        if (faded) {
            context.restoreGState();
        }
        x += imageSize.width;
    }
    if (!title.empty()) {
        const Color fallback = button.buttonType() == ButtonType::Custom ? Color::whiteColor() : kTintColor;
        Color color = button.titleColorForState(state).value_or(fallback);
        // A highlighted title dims to 0.3 only when the state has no colour of its own. The
        // disabled factor multiplies on top, so a fallback colour under both ends at 0.3 * 0.35 =
        // 0.105 of its alpha.
        if (button.isHighlighted() && !button.titleColorForState(state)) {
            color.alpha *= 0.3;
        }
        if (!button.isEnabled()) {
            color.alpha *= kDisabledAlpha;
        }
        // The rectangle is one unit wider than the measured title, which leaves a little slack for
        // rounding.
        context.drawText(title, Rect(x, bounds.midY() - titleSize.height / 2, titleSize.width + 1, titleSize.height),
                         button.font(), color, TextAlignment::Left, false);
    }
}

// Where an image of the given size goes in the bounds. Only the aspect modes divide by the image's
// size, so neither side may be zero there.
Rect imageRect(ContentMode mode, const Size& image, const Rect& bounds) {
    switch (mode) {
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            const double sx = bounds.width() / image.width;
            const double sy = bounds.height() / image.height;
            // Fit takes the smaller scale and fill the larger. A 200 by 100 image in 100 by 100
            // bounds has scales 0.5 and 1: fit gives 100 by 50 starting at y 25, fill gives 200 by
            // 100 starting at x -50, overhanging both sides.
            const double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            return centred({image.width * s, image.height * s}, bounds);
        }
        case ContentMode::Center:
            return centred(image, bounds);
        case ContentMode::Top:
            return Rect(bounds.midX() - image.width / 2, bounds.y(), image.width, image.height);
        case ContentMode::Bottom:
            return Rect(bounds.midX() - image.width / 2, bounds.maxY() - image.height, image.width, image.height);
        case ContentMode::Left:
            return Rect(bounds.x(), bounds.midY() - image.height / 2, image.width, image.height);
        case ContentMode::Right:
            return Rect(bounds.maxX() - image.width, bounds.midY() - image.height / 2, image.width, image.height);
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
        // Modes without a case of their own stretch the image to the bounds as well.
        default:
            return bounds;
    }
}

void paintImageView(GraphicsContext& context, ImageView& view) {
    auto image = view.displayedImage();
    // Called ahead of the early return, so the view is told of every paint, even one with no image
    // to show.
    view.wasDrawn();
    if (!image || image->isEmpty()) {
        return;
    }
    // Cap insets win over the content mode: the image then fills the bounds.
    if (view.capInsets()) {
        context.drawImage(*image, view.bounds(), *view.capInsets());
        return;
    }
    context.drawImage(*image, imageRect(view.contentMode(), image->size(), view.bounds()));
}

void paintSwitch(GraphicsContext& context, Switch& control) {
    const Rect b = control.bounds();
    // The track is at most 51 by 31, centred vertically but kept at the left edge when the view is
    // larger.
    const double h = std::min(b.height(), 31.0);
    const Rect track(b.x(), b.midY() - h / 2, std::min(b.width(), 51.0), h);
    const BezierPath trackPath = BezierPath::bezierPathWithRoundedRect(track, h / 2);
    if (control.isOn()) {
        fillShape(context, trackPath, kSwitchOn);
    } else {
        // A stroke of 2 reaches 1 to each side of its path, so the path is pulled in by 1 and its
        // radius cut by 1 to keep the outer edge on the track's edge.
        strokeShape(context,
                    BezierPath::bezierPathWithRoundedRect(
                        Rect(track.x() + 1, track.y() + 1, track.width() - 2, track.height() - 2), h / 2 - 1),
                    2, kTrackGray);
    }
    // The knob keeps 2 clear of the track all round. On a full-size track it is 27 across, at x 2
    // when off and 51 - 2 - 27 = 22 when on.
    const double knob = h - 4;
    const double x = control.isOn() ? track.maxX() - 2 - knob : track.x() + 2;
    const Rect knobRect(x, track.y() + 2, knob, knob);
    // Stroked before the fill, so the white disc covers the inner half of the line and leaves a
    // thin rim outside.
    strokeShape(context, BezierPath::bezierPathWithOvalInRect(knobRect), 1, kKnobShadow);
    fillShape(context, BezierPath::bezierPathWithOvalInRect(knobRect), Color::whiteColor());
}

void paintSlider(GraphicsContext& context, Slider& slider) {
    const Rect b = slider.bounds();
    const double thumb = std::min(28.0, b.height());
    // The thumb's centre travels between these two, half a thumb in from each end, so the thumb
    // stays inside the bounds. At 128 wide with a thumb of 28 they are 14 and 114, and the middle
    // value puts the centre at 64.
    const double left = b.x() + thumb / 2;
    const double right = b.maxX() - thumb / 2;
    const double span = slider.maximumValue() - slider.minimumValue();
    // An empty or reversed range leaves the thumb at the left and avoids dividing by zero; a value
    // outside the range is held to the nearer end.
    const double share = span > 0 ? std::clamp((slider.value() - slider.minimumValue()) / span, 0.0, 1.0) : 0;
    const double x = left + (right - left) * share;
    const double y = b.midY();
    fillShape(context, BezierPath::bezierPathWithRoundedRect(Rect(left, y - 1, right - left, 2), 1), kTrackGray);
    // Drawn over the grey track, from its left end up to the thumb's centre.
    fillShape(context, BezierPath::bezierPathWithRoundedRect(Rect(left, y - 1, x - left, 2), 1), kTintColor);
    const Rect thumbRect(x - thumb / 2, y - thumb / 2, thumb, thumb);
    strokeShape(context, BezierPath::bezierPathWithOvalInRect(thumbRect), 1, kKnobShadow);
    fillShape(context, BezierPath::bezierPathWithOvalInRect(thumbRect), Color::whiteColor());
}

void paintSegments(GraphicsContext& context, SegmentedControl& control) {
    const Rect b = control.bounds();
    const long count = control.numberOfSegments();
    // Also keeps the width below from being divided by zero.
    if (count <= 0) {
        return;
    }
    // Half a unit in, so that a stroke of 1 stays wholly within the bounds.
    const Rect outline(b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1);
    const double width = b.width() / count;
    const Font font = Font::systemFontOfSize(13);
    for (long i = 0; i < count; ++i) {
        const Rect segment(b.x() + width * i, b.y(), width, b.height());
        const bool selected = i == control.selectedSegmentIndex();
        if (selected) {
            context.saveGState();
            // Clipping to the rounded outline stops the first and last segments' square fill from
            // showing past the corners. It is lifted again before the divider and title are drawn.
            context.clipToPath(BezierPath::bezierPathWithRoundedRect(outline, 4));
            fillShape(context, BezierPath::bezierPathWithRect(segment), kTintColor);
            context.restoreGState();
        }
        // Each segment draws the divider on its left, so the first has none.
        if (i > 0) {
            BezierPath divider;
            divider.moveToPoint({segment.x(), b.y()});
            divider.addLineToPoint({segment.x(), b.maxY()});
            strokeShape(context, divider, 1, kTintColor);
        }
        // An image takes the place of the title, at its own size and not tinted here.
        if (auto image = control.imageForSegmentAtIndex(i)) {
            context.drawImage(*image, centred(image->size(), segment));
            continue;
        }
        drawCentredText(context, control.titleForSegmentAtIndex(i), segment, font,
                        selected ? Color::whiteColor() : kTintColor, TextAlignment::Center, false);
    }
    // The outline comes last, so no segment's fill covers it.
    strokeShape(context, BezierPath::bezierPathWithRoundedRect(outline, 4), 1, kTintColor);
}

void paintStepper(GraphicsContext& context, Stepper& stepper) {
    const Rect b = stepper.bounds();
    const Rect outline(b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1);
    strokeShape(context, BezierPath::bezierPathWithRoundedRect(outline, 4), 1, kTintColor);
    BezierPath divider;
    divider.moveToPoint({b.midX(), b.y()});
    divider.addLineToPoint({b.midX(), b.maxY()});
    strokeShape(context, divider, 1, kTintColor);
    // A half that cannot step is drawn pale.
    const auto markColor = [&](bool up) {
        // Scales the tint's own alpha, so a translucent tint gets paler still.
        return stepper.canStep(up) ? kTintColor : kTintColor.colorWithAlphaComponent(kTintColor.alpha * kDisabledAlpha);
    };
    // A quarter of the width in from either side is the middle of that half. At 94 wide it is
    // 23.5, so the minus runs from 17.5 to 29.5 and the plus is centred on 70.5.
    const double quarter = b.width() / 4;
    BezierPath minus;
    minus.moveToPoint({b.x() + quarter - 6, b.midY()});
    minus.addLineToPoint({b.x() + quarter + 6, b.midY()});
    strokeShape(context, minus, 1, markColor(false));
    BezierPath plus;
    plus.moveToPoint({b.maxX() - quarter - 6, b.midY()});
    plus.addLineToPoint({b.maxX() - quarter + 6, b.midY()});
    // A second move starts a separate stretch of the same path, so one stroke draws both bars.
    plus.moveToPoint({b.maxX() - quarter, b.midY() - 6});
    plus.addLineToPoint({b.maxX() - quarter, b.midY() + 6});
    strokeShape(context, plus, 1, markColor(true));
}

// Paints in layers: border, placeholder, selection, text, caret. The last three share one clip and
// one scroll offset, so they stay lined up with each other.
void paintTextField(GraphicsContext& context, TextField& field) {
    const Rect b = field.bounds();
    switch (field.borderStyle()) {
        case TextBorderStyle::RoundedRect:
            fillShape(context, BezierPath::bezierPathWithRoundedRect(b, 5), Color::whiteColor());
            strokeShape(
                context,
                BezierPath::bezierPathWithRoundedRect(Rect(b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1), 5),
                1, kTrackGray);
            break;
        case TextBorderStyle::Line:
        case TextBorderStyle::Bezel:
            strokeShape(context,
                        BezierPath::bezierPathWithRect(Rect(b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1)),
                        1, Color::blackColor());
            break;
        case TextBorderStyle::None:
            break;
    }
    // The field may give a different rectangle while it is being edited, so the text can shift
    // when editing starts.
    Rect inner = field.isEditing() ? field.editingRectForBounds(b) : field.textRectForBounds(b);
    const Font& font = field.font();
    const std::string line = field.text().empty() ? field.placeholder() : field.shownText();
    // An empty line is measured as a single space, so that the caret still has a height when there
    // is neither text nor placeholder.
    const double lineHeight = GraphicsContext::sizeOfText(line.empty() ? std::string(" ") : line, font, 0).height;
    // Top and bottom shrink the rectangle to one line at that edge; the other two leave it whole,
    // and the line is centred in it below. With 40 of height and a line of 20, the text starts 0,
    // 20 or 10 down for top, bottom and centre.
    switch (field.contentVerticalAlignment()) {
        case ControlContentVerticalAlignment::Top:
            inner = Rect(inner.x(), inner.y(), inner.width(), std::min(inner.height(), lineHeight));
            break;
        case ControlContentVerticalAlignment::Bottom:
            // A line taller than the rectangle starts at its top and does not rise above it.
            inner = Rect(inner.x(), std::max(inner.y(), inner.maxY() - lineHeight), inner.width(),
                         std::min(inner.height(), lineHeight));
            break;
        case ControlContentVerticalAlignment::Center:
        case ControlContentVerticalAlignment::Fill:
            break;
    }
    const bool editing = field.isEditing();
    // Depends on the text alone, so the placeholder stays while an empty field is being edited.
    if (field.text().empty()) {
        drawCentredText(context, field.placeholder(), inner, font, kPlaceholder, TextAlignment::Left, false);
    }
    // The text runs on past the rectangle, clipped to it and scrolled to keep the caret in view.
    const double scroll = field.textScroll();
    const double y = inner.y() + std::max(0.0, (inner.height() - lineHeight) / 2);
    const double height = std::min(lineHeight, inner.height());
    context.saveGState();
    context.clipToRect(inner);
    // A range of text shows a highlight, an empty selection shows the caret, never both. The
    // highlight goes down before the text so the letters stay readable over it.
    if (editing && field.selectionStart() != field.selectionEnd()) {
        const double from = field.xOfOffset(field.selectionStart());
        const double to = field.xOfOffset(field.selectionEnd());
        context.setFillColor(kSelection);
        context.fillRect(Rect(inner.x() - scroll + from, y, to - from, height));
    }
    if (!field.text().empty()) {
        const std::string shown = field.shownText();
        const double width = GraphicsContext::sizeOfText(shown, font, 0).width;
        // As wide as the whole text, not the field, so the clip alone decides what is cut off.
        context.drawText(shown, Rect(inner.x() - scroll, y, width + 1, inner.maxY() - y), font, field.textColor(),
                         TextAlignment::Left, false);
    }
    if (editing && field.selectionStart() == field.selectionEnd()) {
        const double x = inner.x() - scroll + field.xOfOffset(field.selectionEnd());
        context.setFillColor(kTintColor);
        // Held back from the right edge; a caret at the very end of a full field would otherwise
        // fall outside the clip and vanish.
        context.fillRect(Rect(std::min(x, inner.maxX() - kCaretWidth), y, kCaretWidth, height));
    }
    context.restoreGState();
}

void paintPageControl(GraphicsContext& context, PageControl& control) {
    const long pages = control.numberOfPages();
    if (pages <= 0 || (pages == 1 && control.hidesForSinglePage())) {
        return;
    }
    constexpr double kDot = 7;
    constexpr double kGap = 9;
    const Rect b = control.bounds();
    // Centres the row, which has one gap fewer than dots. Five dots take 5 * 7 + 4 * 9 = 71, so
    // the first starts 35.5 left of the middle.
    double x = b.midX() - (pages * kDot + (pages - 1) * kGap) / 2;
    for (long i = 0; i < pages; ++i, x += kDot + kGap) {
        const Color color = i == control.currentPage() ? Color::whiteColor() : Color{1, 1, 1, 0.35};
        fillShape(context, BezierPath::bezierPathWithOvalInRect(Rect(x, b.midY() - kDot / 2, kDot, kDot)), color);
    }
}

// Draws the plain grey selection as well as the accessory, the grey first so the mark stays
// visible on it.
void paintAccessory(GraphicsContext& context, TableViewCell& cell) {
    const Rect b = cell.bounds();
    // A cell with its own selected background, or with a selection style of None, gets no grey.
    if ((cell.isSelected() || cell.isHighlighted()) && cell.selectionStyle() != TableViewCellSelectionStyle::None &&
        !cell.selectedBackgroundView()) {
        fillShape(context, BezierPath::bezierPathWithRect(b), Color{0.85, 0.85, 0.85, 1});
    }
    BezierPath mark;
    switch (cell.accessoryType()) {
        case TableViewCellAccessoryType::Checkmark:
            // The marks are placed from the right edge, so they keep their distance from it
            // whatever the cell's width.
            mark.moveToPoint({b.maxX() - 29, b.midY()});
            mark.addLineToPoint({b.maxX() - 24, b.midY() + 5});
            mark.addLineToPoint({b.maxX() - 15, b.midY() - 6});
            mark.setLineCapStyle(LineCap::Round);
            mark.setLineJoinStyle(LineJoin::Round);
            strokeShape(context, mark, 2, kTintColor);
            break;
        case TableViewCellAccessoryType::DisclosureIndicator:
            mark.moveToPoint({b.maxX() - 20, b.midY() - 6});
            mark.addLineToPoint({b.maxX() - 14, b.midY()});
            mark.addLineToPoint({b.maxX() - 20, b.midY() + 6});
            strokeShape(context, mark, 2, kTrackGray);
            break;
        case TableViewCellAccessoryType::DetailButton:
        case TableViewCellAccessoryType::DetailDisclosureButton:
            strokeShape(context, BezierPath::bezierPathWithOvalInRect(Rect(b.maxX() - 37, b.midY() - 11, 22, 22)), 1,
                        kTintColor);
            // Uses the same rectangle as the circle, which centres the letter inside it.
            drawCentredText(context, "i", Rect(b.maxX() - 37, b.midY() - 11, 22, 22), Font::systemFontOfSize(15),
                            kTintColor, TextAlignment::Center, false);
            break;
        case TableViewCellAccessoryType::None:
            break;
    }
}

// Twelve spokes fading round the centre, as an activity indicator shows them.
void paintSpinner(GraphicsContext& context, const Point& centre, double radius, const Color& color) {
    // Spokes stand 30 degrees apart and grow from 0.25 of the colour's alpha at the first to all
    // of it at the twelfth. A radius of 17 gives spokes running from 9 to 17 out from the centre,
    // 3 thick. Nothing here depends on time, so the picture is the same at each paint.
    for (int i = 0; i < 12; ++i) {
        const double angle = i * M_PI / 6;
        BezierPath spoke;
        spoke.setLineCapStyle(LineCap::Round);
        spoke.moveToPoint({centre.x + radius * 9 / 17 * std::cos(angle), centre.y + radius * 9 / 17 * std::sin(angle)});
        spoke.addLineToPoint({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
        strokeShape(context, spoke, radius * 3 / 17,
                    color.colorWithAlphaComponent(color.alpha * (0.25 + 0.75 * i / 11)));
    }
}

void paintRefreshControl(GraphicsContext& context, RefreshControl& control) {
    // Paints nothing at all until a refresh is under way.
    if (control.isRefreshing()) {
        const Rect b = control.bounds();
        paintSpinner(context, {b.midX(), b.midY()}, 10, Color{0.4, 0.4, 0.4, 1});
    }
}

// Its text from the top, wrapped inside the usual inset.
void paintTextView(GraphicsContext& context, TextView& view) {
    constexpr double kInset = 8;
    const Rect b = view.bounds();
    // Bounds no wider than the two side insets leave no room to wrap text in.
    if (view.text().empty() || b.width() <= 2 * kInset) {
        return;
    }
    // The inset is taken off both sides and the top, but the text may run down to the bottom edge.
    context.drawText(view.text(), Rect(b.x() + kInset, b.y() + kInset, b.width() - 2 * kInset, b.height() - kInset),
                     view.font(), view.textColor(), TextAlignment::Left, true);
}

void paintHUD(GraphicsContext& context, ProgressHUD& hud) {
    const Rect b = hud.bounds();
    const Font font = Font::boldSystemFontOfSize(16);
    // Modes other than these two all show the spinner.
    const bool spinner = hud.mode() != ProgressHUDMode::Text && hud.mode() != ProgressHUDMode::CustomView;
    const Size text = hud.labelText().empty() ? Size{} : GraphicsContext::sizeOfText(hud.labelText(), font);
    // The box fits the wider of label and spinner, plus 20 on each side. A label of 100 gives 140;
    // a spinner alone gives 77.
    const double width = std::max(text.width, spinner ? 37.0 : 0.0) + 40;
    // The gap of 8 counts only when spinner and label are both there: with a label 20 high the box
    // is 37 + 28 + 40 = 105, and without one it is 77.
    const double height = (spinner ? 37 : 0) + (text.height > 0 ? text.height + (spinner ? 8 : 0) : 0) + 40;
    const Rect box(b.midX() - width / 2, b.midY() - height / 2, width, height);
    fillShape(context, BezierPath::bezierPathWithRoundedRect(box, 10), Color{0, 0, 0, 0.8});
    double y = box.y() + 20;
    if (spinner) {
        // Half of the spinner's 37 lies above this centre and half below.
        paintSpinner(context, {box.midX(), y + 18.5}, 17, Color::whiteColor());
        y += 37 + 8;
    }
    if (text.height > 0) {
        context.drawText(hud.labelText(), Rect(box.x() + 20, y, text.width + 1, text.height), font, Color::whiteColor(),
                         TextAlignment::Center, false);
    }
}

}  // namespace

// Centres text vertically only; where it sits across the rectangle is up to the alignment.
void drawCentredText(GraphicsContext& context, const std::string& text, const Rect& rect, const Font& font,
                     const Color& color, TextAlignment alignment, bool wraps) {
    if (text.empty()) {
        return;
    }
    // The width limits the measurement only when wrapping; otherwise 0 is passed and the text is
    // measured without that limit.
    const Size size = GraphicsContext::sizeOfText(text, font, wraps ? rect.width() : 0);
    // Text taller than the rectangle starts at its top, so the first line stays visible and the
    // overflow is at the bottom.
    const double y = rect.y() + std::max(0.0, (rect.height() - size.height) / 2);
    context.drawText(text, Rect(rect.x(), y, rect.width(), rect.maxY() - y), font, color, alignment, wraps);
}

// The first matching type wins, so a class derived from another one in this chain must be tested
// before its base. A view that matches none paints nothing here.
void paintViewContent(GraphicsContext& context, View& view) {
    if (auto* label = dynamic_cast<Label*>(&view)) {
        paintLabel(context, *label);
    } else if (auto* button = dynamic_cast<Button*>(&view)) {
        paintButton(context, *button);
    } else if (auto* imageView = dynamic_cast<ImageView*>(&view)) {
        paintImageView(context, *imageView);
    } else if (auto* toggle = dynamic_cast<Switch*>(&view)) {
        paintSwitch(context, *toggle);
    } else if (auto* slider = dynamic_cast<Slider*>(&view)) {
        paintSlider(context, *slider);
    } else if (auto* segments = dynamic_cast<SegmentedControl*>(&view)) {
        paintSegments(context, *segments);
    } else if (auto* stepper = dynamic_cast<Stepper*>(&view)) {
        paintStepper(context, *stepper);
    } else if (auto* field = dynamic_cast<TextField*>(&view)) {
        paintTextField(context, *field);
    } else if (auto* textView = dynamic_cast<TextView*>(&view)) {
        paintTextView(context, *textView);
    } else if (auto* pages = dynamic_cast<PageControl*>(&view)) {
        paintPageControl(context, *pages);
    } else if (auto* toolbar = dynamic_cast<Toolbar*>(&view)) {
        paintToolbar(context, *toolbar);
    } else if (auto* navigationBar = dynamic_cast<NavigationBar*>(&view)) {
        paintNavigationBar(context, *navigationBar);
    } else if (auto* tabBar = dynamic_cast<TabBar*>(&view)) {
        paintTabBar(context, *tabBar);
    } else if (auto* cell = dynamic_cast<TableViewCell*>(&view)) {
        paintAccessory(context, *cell);
    } else if (auto* hud = dynamic_cast<ProgressHUD*>(&view)) {
        paintHUD(context, *hud);
    } else if (auto* refresh = dynamic_cast<RefreshControl*>(&view)) {
        paintRefreshControl(context, *refresh);
    }
}

}  // namespace plat::ui
