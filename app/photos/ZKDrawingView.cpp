/*
 * Turns touches into stored paths and paints them. Touching down builds a path from the current
 * colour, width and opacity and puts that same object in the stroke list; moves lengthen it and
 * lifting the finger ends it. One routine, drawStrokes, paints the list both on screen and into a
 * composed picture. The controls change the settings through the setters, which also write the
 * user defaults that init reads at the start. Strokes leave the list through the window's undo
 * manager or clearAll, and the event delegate is told around such changes.
 */
#include "app/photos/ZKDrawingView.h"

#include "app/photos/ZorkonUserDefaults.h"
#include "app/shell/ZKUserDefaultKeys.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Create.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/UndoManager.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned kDrawingViewAllMargins =
    plat::ui::AutoresizingFlexibleLeftMargin | plat::ui::AutoresizingFlexibleWidth |
    plat::ui::AutoresizingFlexibleRightMargin | plat::ui::AutoresizingFlexibleTopMargin |
    plat::ui::AutoresizingFlexibleHeight | plat::ui::AutoresizingFlexibleBottomMargin;
constexpr double kDrawingViewMarkerWidth = 300;
constexpr double kDrawingViewControlHeight = 30;
constexpr double kDrawingViewPadSliderWidth = 180;
constexpr double kDrawingViewPhoneWidthSliderWidth = 120;
constexpr double kDrawingViewPhoneAlphaSliderWidth = 60;

// Same order as markerColors(), with the eraser at kEraserSegment: index 2 is blue in both lists
// and index 5 erases. A change of order has to be made in all three places.
const char* const kDrawingViewSegmentImages[] = {"red", "green", "blue", "black", "white", "eraser"};

bool drawingViewOnTablet() {
    return plat::DeviceInfo::shared().idiom() == plat::UserInterfaceIdiom::pad;
}

std::shared_ptr<plat::ui::BarButtonItem> drawingViewFlexibleSpace() {
    return plat::ui::BarButtonItem::withSystemItem(plat::ui::BarButtonSystemItem::FlexibleSpace);
}

// A bar item with an empty action serves as plain text. The text passed in is the key for the
// localized lookup.
std::shared_ptr<plat::ui::BarButtonItem> drawingViewLabel(const std::string& text) {
    return plat::ui::BarButtonItem::withTitle(plat::localized(text), plat::ui::BarButtonItemStyle::Plain, {});
}

// Runs `body` on the view when it still lives.
template <typename Body>
plat::ui::Control::Action drawingViewAction(std::weak_ptr<ZKDrawingView> view, Body body) {
    // The view owns its controls and they hold these actions, so a strong pointer here would form
    // a cycle and neither would be freed.
    return [view = std::move(view), body](plat::ui::Control&) {
        if (auto alive = view.lock()) {
            body(*alive);
        }
    };
}

}  // namespace

const std::vector<plat::Color>& ZKDrawingView::markerColors() {
    // The clear colour doubles as the eraser's mark: touchesBegan and drawStrokes recognise an
    // eraser stroke by comparing with it.
    static const std::vector<plat::Color> colors = {
        plat::Color::redColor(),   plat::Color::greenColor(), plat::Color::blueColor(),
        plat::Color::blackColor(), plat::Color::whiteColor(), plat::Color::clearColor(),
    };
    return colors;
}

long ZKDrawingView::markerIndexOfColor(const std::optional<plat::Color>& color) {
    const auto& colors = markerColors();
    // A missing colour is treated like an unknown one. Blue gives 2 and clear gives 5, while a
    // colour outside the list selects the red segment.
    const auto found = color ? std::find(colors.begin(), colors.end(), *color) : colors.end();
    return found == colors.end() ? 0 : static_cast<long>(found - colors.begin());
}

std::shared_ptr<ZKDrawingView> ZKDrawingView::create(const plat::ui::Rect& frame) {
    return plat::ui::create<ZKDrawingView>(frame);
}

// Restores the stored settings and builds the bars. The controls' actions call shared_from_this(),
// which needs a shared pointer that already owns the view, so this work cannot move into the
// constructor.
void ZKDrawingView::init() {
    View::init();
    setBackgroundColor(plat::Color::clearColor());
    setAutoresizingMask(kDrawingViewAllMargins);
    auto& defaults = plat::UserDefaults::standard();
    setStrokeColor(Zorkon::colorForKey(defaults, kZKStrokeColor));
    buildToolBars();
    setAutoresizesSubviews(true);
    setStrokeColor(Zorkon::colorForKey(defaults, kZKStrokeColor));
    setStrokeWidth(defaults.floatForKey(kZKStrokeWidth));
    setStrokeEraserWidth(defaults.floatForKey(kZKStrokeEraserWidth));
    setStrokeAlpha(defaults.floatForKey(kZKStrokeAlpha));
    // Must come before showWidthOnSlider(), which asks the selected segment whether to show the
    // marker or the eraser width.
    markerSegmentedControl()->setSelectedSegmentIndex(markerIndexOfColor(m_strokeColor));
    showWidthOnSlider();
    alphaSlider()->setValue(defaults.floatForKey(kZKStrokeAlpha));
}

// Lays the bars along the bottom edge. With a height of 480 the first starts at 436 and, on
// phones, the second at 404, directly above it. The flexible top margin and width keep them at the
// bottom and full width when the view is resized.
void ZKDrawingView::buildToolBars() {
    const double width = bounds().width();
    const double height = bounds().height();
    const unsigned barMask = plat::ui::AutoresizingFlexibleWidth | plat::ui::AutoresizingFlexibleTopMargin;
    auto& first = additionalToolBar();
    first->setFrame({0, height - kToolBarHeight, width, kToolBarHeight});
    first->setAutoresizingMask(barMask);
    markerSegmenteButtonItem()->setWidth(kDrawingViewMarkerWidth);
    if (drawingViewOnTablet()) {
        markerSegmentedControl()->setFrame({0, 0, kDrawingViewMarkerWidth, kDrawingViewControlHeight});
        widthSliderButtonItem()->setWidth(kDrawingViewPadSliderWidth);
        alphaSliderButtonItem()->setWidth(kDrawingViewPadSliderWidth);
        widthSlider()->setFrame({0, 0, kDrawingViewPadSliderWidth, kDrawingViewControlHeight});
        alphaSlider()->setFrame({0, 0, kDrawingViewPadSliderWidth, kDrawingViewControlHeight});
        // On tablets the segments and both sliders fit in one bar, so the function ends here and
        // the second bar stays null.
        first->setItems({drawingViewFlexibleSpace(), markerSegmenteButtonItem(), drawingViewFlexibleSpace(),
                         drawingViewLabel("Width"), widthSliderButtonItem(), drawingViewFlexibleSpace(),
                         drawingViewLabel("Alpha"), alphaSliderButtonItem(), drawingViewFlexibleSpace()});
        addSubview(first);
        return;
    }
    // On phones the 300-point segments take the first bar alone, and narrower sliders of 120 and
    // 60 points share the second.
    markerSegmentedControl()->setFrame({0, 0, kDrawingViewMarkerWidth, kDrawingViewControlHeight});
    widthSliderButtonItem()->setWidth(kDrawingViewPhoneWidthSliderWidth);
    alphaSliderButtonItem()->setWidth(kDrawingViewPhoneAlphaSliderWidth);
    widthSlider()->setFrame({0, 0, kDrawingViewPhoneWidthSliderWidth, kDrawingViewControlHeight});
    alphaSlider()->setFrame({0, 0, kDrawingViewPhoneAlphaSliderWidth, kDrawingViewControlHeight});
    first->setItems({drawingViewFlexibleSpace(), markerSegmenteButtonItem(), drawingViewFlexibleSpace()});
    m_additionalToolBar2 = plat::ui::Toolbar::create(
        {0, height - kToolBarHeight - kPhoneSecondToolBarHeight, width, kPhoneSecondToolBarHeight});
    m_additionalToolBar2->setAutoresizingMask(barMask);
    m_additionalToolBar2->setItems({drawingViewFlexibleSpace(), drawingViewLabel("Width"), widthSliderButtonItem(),
                                    drawingViewFlexibleSpace(), drawingViewLabel("Alpha"), alphaSliderButtonItem(),
                                    drawingViewFlexibleSpace()});
    addSubview(first);
    addSubview(m_additionalToolBar2);
}

const std::shared_ptr<plat::ui::SegmentedControl>& ZKDrawingView::markerSegmentedControl() {
    if (!m_markerSegmentedControl) {
        // The titles only fix the number of segments, one for each picture name; the loop then
        // gives each segment its picture.
        m_markerSegmentedControl = plat::ui::SegmentedControl::create(
            std::vector<std::string>(std::size(kDrawingViewSegmentImages)), {0, 0, 0, kDrawingViewControlHeight});
        for (long i = 0; i < m_markerSegmentedControl->numberOfSegments(); ++i) {
            m_markerSegmentedControl->setImage(plat::ui::imageNamed(kDrawingViewSegmentImages[i]), i);
        }
        m_markerSegmentedControl->addTarget(
            drawingViewAction(std::static_pointer_cast<ZKDrawingView>(shared_from_this()),
                              [](ZKDrawingView& view) { view.segmentControlValueChanged(); }),
            plat::ui::ControlEventValueChanged);
    }
    return m_markerSegmentedControl;
}

const std::shared_ptr<plat::ui::Slider>& ZKDrawingView::widthSlider() {
    if (!m_widthSlider) {
        m_widthSlider = plat::ui::Slider::create({0, 0, 0, kDrawingViewControlHeight});
        // The same slider serves the marker and the eraser, so both widths chosen with it lie
        // between 5 and 32. The 10 set here lasts only until init shows the stored width.
        m_widthSlider->setMinimumValue(5.0);
        m_widthSlider->setMaximumValue(32.0);
        m_widthSlider->setValue(10.0);
        // Not continuous: the action runs once when the thumb is released, so a drag does not
        // write the defaults at every step.
        m_widthSlider->setContinuous(false);
        m_widthSlider->addTarget(drawingViewAction(std::static_pointer_cast<ZKDrawingView>(shared_from_this()),
                                                   [](ZKDrawingView& view) { view.widthValueChanged(); }),
                                 plat::ui::ControlEventValueChanged);
    }
    return m_widthSlider;
}

const std::shared_ptr<plat::ui::Slider>& ZKDrawingView::alphaSlider() {
    if (!m_alphaSlider) {
        m_alphaSlider = plat::ui::Slider::create({0, 0, 0, kDrawingViewControlHeight});
        // The lower end of 0.3 keeps a marker chosen with the slider from becoming invisible.
        m_alphaSlider->setMinimumValue(0.3);
        m_alphaSlider->setMaximumValue(1.0);
        m_alphaSlider->setValue(1.0);
        m_alphaSlider->setContinuous(false);
        m_alphaSlider->addTarget(drawingViewAction(std::static_pointer_cast<ZKDrawingView>(shared_from_this()),
                                                   [](ZKDrawingView& view) { view.alphaVelueChanged(); }),
                                 plat::ui::ControlEventValueChanged);
    }
    return m_alphaSlider;
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKDrawingView::markerSegmenteButtonItem() {
    if (!m_markerSegmenteButtonItem) {
        // Wraps the control from the lazy getter, so the item and the view share one object and
        // the frame set in buildToolBars applies to what the bar shows.
        m_markerSegmenteButtonItem = plat::ui::BarButtonItem::withCustomView(markerSegmentedControl());
    }
    return m_markerSegmenteButtonItem;
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKDrawingView::widthSliderButtonItem() {
    if (!m_widthSliderButtonItem) {
        m_widthSliderButtonItem = plat::ui::BarButtonItem::withCustomView(widthSlider());
    }
    return m_widthSliderButtonItem;
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKDrawingView::alphaSliderButtonItem() {
    if (!m_alphaSliderButtonItem) {
        m_alphaSliderButtonItem = plat::ui::BarButtonItem::withCustomView(alphaSlider());
    }
    return m_alphaSliderButtonItem;
}

const std::shared_ptr<plat::ui::Toolbar>& ZKDrawingView::additionalToolBar() {
    if (!m_additionalToolBar) {
        m_additionalToolBar = plat::ui::Toolbar::create();
    }
    return m_additionalToolBar;
}

void ZKDrawingView::setStrokeColor(const std::optional<plat::Color>& color) {
    // Compared before the assignment, since afterwards the two would always be equal. Passing no
    // colour empties the member but leaves the stored colour as it was.
    const bool changed = color && color != m_strokeColor;
    m_strokeColor = color;
    if (changed) {
        Zorkon::setColor(plat::UserDefaults::standard(), *color, kZKStrokeColor);
    }
}

void ZKDrawingView::setStrokeWidth(double width) {
    m_strokeWidth = width;
    // The defaults hold a float while the member keeps the full double. Every call writes, even
    // when the width is unchanged.
    plat::UserDefaults::standard().setFloat(static_cast<float>(width), kZKStrokeWidth);
}

void ZKDrawingView::setStrokeEraserWidth(double width) {
    m_strokeEraserWidth = width;
    plat::UserDefaults::standard().setFloat(static_cast<float>(width), kZKStrokeEraserWidth);
}

void ZKDrawingView::setStrokeAlpha(double alpha) {
    m_strokeAlpha = alpha;
    plat::UserDefaults::standard().setFloat(static_cast<float>(alpha), kZKStrokeAlpha);
}

// Needed whenever the segment changes, because one slider stands for two separate widths. With a
// marker width of 8 and an eraser width of 20, choosing the eraser moves the slider to 20.
void ZKDrawingView::showWidthOnSlider() {
    const bool erasing = markerSegmentedControl()->selectedSegmentIndex() == kEraserSegment;
    widthSlider()->setValue(erasing ? m_strokeEraserWidth : m_strokeWidth);
}

void ZKDrawingView::segmentControlValueChanged() {
    const long index = markerSegmentedControl()->selectedSegmentIndex();
    // With no segment selected the index can be negative; the colour then stays as it is. Choosing
    // the eraser passes the clear colour through the same setter as the others.
    if (index >= 0 && index < static_cast<long>(markerColors().size())) {
        setStrokeColor(markerColors()[static_cast<size_t>(index)]);
    }
    showWidthOnSlider();
}

void ZKDrawingView::widthValueChanged() {
    // The selected segment decides which width receives the value, the same test
    // showWidthOnSlider() uses to display it, so the two must stay in step.
    if (markerSegmentedControl()->selectedSegmentIndex() == kEraserSegment) {
        setStrokeEraserWidth(widthSlider()->value());
    } else {
        setStrokeWidth(widthSlider()->value());
    }
}

void ZKDrawingView::alphaVelueChanged() {
    setStrokeAlpha(alphaSlider()->value());
}

void ZKDrawingView::setToolBarHidden(bool hidden) {
    additionalToolBar()->setHidden(hidden);
    // The second bar exists only on phones.
    if (m_additionalToolBar2) {
        m_additionalToolBar2->setHidden(hidden);
    }
    setNeedsDisplayInRect(additionalToolBar()->frame());
}

void ZKDrawingView::tellStart() {
    if (auto delegate = eventDelegate()) {
        delegate->drawingViewDidStartDrawing(*this);
    }
}

void ZKDrawingView::tellEnd() {
    if (auto delegate = eventDelegate()) {
        delegate->drawingViewDidEndDrawing(*this);
    }
}

// Tells the delegate of a start and an end even when there was nothing to clear, and leaves the
// undo manager untouched.
void ZKDrawingView::clearAll() {
    tellStart();
    m_subpaths.clear();
    setNeedsDisplay();
    tellEnd();
}

// Does not change the strokes itself: the undo manager runs the action registered in touchesBegan,
// which calls deleteLastestObject(). Without a window there is no manager, and nothing happens.
void ZKDrawingView::undo() {
    auto windowOfView = window();
    if (!windowOfView) {
        return;
    }
    const auto& manager = windowOfView->undoManager();
    if (manager->canUndo()) {
        manager->undo();
    }
}

void ZKDrawingView::deleteLastestObject() {
    // clearAll() can empty the list while undo actions are still registered, so an undo may find
    // no stroke. It then returns before the delegate hears anything.
    if (m_subpaths.empty()) {
        return;
    }
    tellStart();
    m_subpaths.pop_back();
    setNeedsDisplay();
    tellEnd();
}

void ZKDrawingView::validateUndoButton(plat::ui::BarButtonItem& item) {
    if (auto windowOfView = window()) {
        // Outside a window the button keeps its current state.
        item.setEnabled(windowOfView->undoManager()->canUndo());
    }
}

void ZKDrawingView::setMarkerSegmentedImages(const std::vector<std::shared_ptr<const plat::Image>>& images) {
    auto& control = *markerSegmentedControl();
    // The first check compares with the control and the second with the fixed count; the palette
    // and kEraserSegment rely on the same six.
    ZK_ASSERT(static_cast<long>(images.size()) == control.numberOfSegments(),
              "images count does not match the segmented control numbers");
    ZK_ASSERT(images.size() == 6, "image count should be 6");
    for (size_t i = 0; i < images.size(); ++i) {
        control.setImage(images[i], static_cast<long>(i));
    }
}

void ZKDrawingView::touchesBegan(const plat::ui::Touches& touches, const plat::ui::Event&) {
    if (touches.empty()) {
        return;
    }
    const auto point = touches.front()->locationInView(this);
    m_path = std::make_shared<ZKBezierPath>();
    m_path->setLineCapStyle(plat::LineCap::Round);
    m_path->setLineJoinStyle(plat::LineJoin::Round);
    m_path->setMiterLimit(0);
    // The eraser takes its own width and ignores the opacity setting. The clear colour must be
    // stored unchanged, since drawStrokes looks for exactly that value.
    if (m_strokeColor == plat::Color::clearColor()) {
        m_path->setLineWidth(m_strokeEraserWidth);
        m_path->setStrokeColor(plat::Color::clearColor());
    } else {
        m_path->setLineWidth(m_strokeWidth);
        // The opacity is baked into the stroke's colour, so moving the slider later leaves
        // finished strokes alone.
        m_path->setStrokeColor(
            m_strokeColor.value_or(plat::Color::blackColor()).colorWithAlphaComponent(m_strokeAlpha));
    }
    m_path->moveToPoint(point);
    // A line of no length, together with the round caps, lets a mere tap leave a dot.
    m_path->addLineToPoint(point);
    m_previousPoint = point;
    if (auto windowOfView = window()) {
        std::weak_ptr<ZKDrawingView> self = std::static_pointer_cast<ZKDrawingView>(shared_from_this());
        // One action is registered per stroke. It names no particular stroke but removes the
        // newest when it runs, which matches because undo works backwards. The weak pointer keeps
        // the manager from holding the view alive.
        windowOfView->undoManager()->registerUndoWithTarget(self, [self] {
            if (auto view = self.lock()) {
                view->deleteLastestObject();
            }
        });
    }
    // The list and m_path share one object, so points added in touchesMoved show up in the list
    // without further work.
    m_subpaths.push_back(m_path);
    m_isDrawing = true;
    tellStart();
}

void ZKDrawingView::touchesMoved(const plat::ui::Touches& touches, const plat::ui::Event&) {
    // No path means no stroke is under way, for instance once touchesEnded has dropped it.
    if (touches.empty() || !m_path) {
        return;
    }
    const auto point = touches.front()->locationInView(this);
    m_path->addLineToPoint(point);
    // The smaller coordinates and absolute differences give a proper rectangle for any direction.
    // Moving from (10, 20) to (14, 17) spans x 10, y 17, 4 wide and 3 high; a marker width of 10
    // grows it to x 0, y 7, 24 wide and 23 high.
    const plat::ui::Rect spanned(std::min(m_previousPoint.x, point.x), std::min(m_previousPoint.y, point.y),
                                 std::abs(point.x - m_previousPoint.x), std::abs(point.y - m_previousPoint.y));
    setNeedsDisplayInRect({spanned.x() - m_strokeWidth, spanned.y() - m_strokeWidth,
                           spanned.width() + 2 * m_strokeWidth, spanned.height() + 2 * m_strokeWidth});
    // Updated last, because the rectangle above needs the old point.
    m_previousPoint = point;
}

void ZKDrawingView::touchesEnded(const plat::ui::Touches&, const plat::ui::Event&) {
    // Only the working pointer is dropped; the finished stroke stays in the list. The flag is
    // cleared before the redraw so that the next pass is antialiased.
    m_path.reset();
    m_isDrawing = false;
    setNeedsDisplay();
    tellEnd();
}

void ZKDrawingView::boundsSizeDidChange(const plat::Size& oldSize) {
    View::boundsSizeDidChange(oldSize);
    // Strokes keep their coordinates at the new size; they are just painted again.
    setNeedsDisplay();
}

// Paints the strokes in list order, which matters: an eraser stroke affects only what was painted
// before it, so a marker drawn later over the same spot stays visible.
void ZKDrawingView::drawStrokes(plat::GraphicsContext& context, const plat::ui::Rect& rect) const {
    context.saveGState();
    if (m_isDrawing) {
        context.setShouldAntialias(false);
    }
    const auto strokes = m_subpaths;
    for (const auto& stroke : strokes) {
        const bool erases = stroke->strokeColor() == plat::Color::clearColor();
        // DestinationIn keeps what is already there in proportion to the source's alpha. The clear
        // colour has alpha 0, so everything under the eraser's line vanishes, whereas Normal would
        // leave it unchanged.
        context.setBlendMode(erases ? plat::BlendMode::DestinationIn : plat::BlendMode::Normal);
        stroke->stroke(context);
    }
    if (m_showDebugRect) {
        // The last stroke may have been an eraser, so the blend mode is reset before the outline
        // is drawn.
        context.setBlendMode(plat::BlendMode::Normal);
        context.setStrokeColor(plat::Color::redColor());
        context.setLineWidth(1);
        context.strokeRect(rect);
    }
    context.restoreGState();
}

void ZKDrawingView::drawRect(plat::GraphicsContext& context, const plat::ui::Rect& rect) {
    drawStrokes(context, rect);
}

plat::Image ZKDrawingView::renderWithBackgroundImage(const std::optional<plat::Image>& background, double scale) {
    const auto size = frame().size;
    const auto area = bounds();
    plat::Image composed;
    // The caller blocks until the block ends, so capturing locals by reference is valid and
    // composed is filled before it is returned.
    plat::DispatchQueue::global(plat::DispatchQueue::Priority::High).sync([&] {
        plat::beginImageContextWithOptions(size, false, scale);
        auto& context = *plat::currentContext();
        if (background) {
            context.drawImage(*background, area);
        } else {
            context.setFillColor(plat::Color::blackColor());
            context.fillRect(area);
        }
        // The strokes are blended in a layer of their own and then laid over the picture as a
        // whole. Without the layer, an eraser stroke would cut holes in the background too.
        context.beginTransparencyLayer();
        drawStrokes(context, area);
        context.endTransparencyLayer();
        // The picture has to be taken before the image context is closed.
        composed = plat::imageFromCurrentImageContext();
        plat::endImageContext();
    });
    return composed;
}
