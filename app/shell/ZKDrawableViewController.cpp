/*
 * Switches drawing on a screen on and off and keeps palette and drawing view in step. enableMarker
 * creates a fresh drawing view, builds the palette through its nib the first time and copies the
 * view's colour, width and opacity into the controls. After that values flow the other way: a
 * chosen button or moved slider ends in radioButtonSetController, changeStrokeWidth or
 * changeStrokeAlpha, which write to the drawing view. A non-null m_drawingView is the sign that
 * drawing is on. disableMarker drops that view with its strokes but keeps the palette for the next
 * time.
 */
#include "app/shell/ZKDrawableViewController.h"

#include "platform/core/NotificationCenter.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"

#include <algorithm>

namespace {

// The palette is laid out at this width; enableMarker then stretches it to the width of the
// screen.
constexpr double kPaletteNibWidth = 768;
constexpr double kPaletteButtonSize = 44;
constexpr double kPaletteSliderWidth = 160;
// The order matters: a button's position is the index that radioButtonSetController looks up in
// ZKDrawingView::markerColors().
const char* const kPalettePictures[] = {"palette_red",   "palette_green", "palette_blue",
                                        "palette_black", "palette_white", "palette_eraser"};

// A palette control's action: runs `body` on the owning screen while it lives.
template <typename Body>
plat::ui::Control::Action paletteAction(std::weak_ptr<plat::ui::ViewController> owner, Body body) {
    // The screen owns the sliders and they hold this action, so a strong pointer to the screen
    // would close a cycle and keep both alive.
    return [owner = std::move(owner), body](plat::ui::Control&) {
        if (auto screen = std::dynamic_pointer_cast<ZKDrawableViewController>(owner.lock())) {
            body(*screen);
        }
    };
}

// The slider is 30 high and centred in the palette: (60 - 30) / 2 puts it at y = 15.
std::shared_ptr<plat::ui::Slider> paletteSlider(double x, double minimum, double maximum) {
    auto slider =
        plat::ui::Slider::create({x, (ZKDrawableViewController::kPaletteHeight - 30) / 2, kPaletteSliderWidth, 30});
    slider->setMinimumValue(minimum);
    slider->setMaximumValue(maximum);
    // Without continuous updates the change is reported when the thumb is released, not at each
    // step of the drag.
    slider->setContinuous(false);
    // A flexible left margin keeps the slider at its distance from the right edge when the palette
    // grows beyond its layout width.
    slider->setAutoresizingMask(plat::ui::AutoresizingFlexibleLeftMargin);
    return slider;
}

}  // namespace

void ZKDrawableViewController::registerToolPaletteNib() {
    if (plat::ui::Nib::isRegistered(kPaletteNibName)) {
        return;
    }
    // The builder runs when the nib is loaded and hands its results to the owner through the
    // setters. The owner must be a ZKDrawableViewController, since the cast from void* checks
    // nothing.
    plat::ui::Nib::registerNib(kPaletteNibName, [](void* ownerPointer) {
        auto* owner = static_cast<ZKDrawableViewController*>(ownerPointer);
        const std::weak_ptr<plat::ui::ViewController> weakOwner = owner->weak_from_this();
        auto palette = plat::ui::View::create({0, 0, kPaletteNibWidth, kPaletteHeight});
        palette->setBackgroundColor(plat::Color{0, 0, 0, 0.6});
        std::vector<std::shared_ptr<plat::ui::Button>> tools;
        for (size_t i = 0; i < std::size(kPalettePictures); ++i) {
            // Buttons start 52 apart, at x = 8, 60, 112 and so on up to 268, and sit at y = (60 -
            // 44) / 2 = 8.
            auto button = plat::ui::Button::create({8 + static_cast<double>(i) * (kPaletteButtonSize + 8),
                                                    (kPaletteHeight - kPaletteButtonSize) / 2, kPaletteButtonSize,
                                                    kPaletteButtonSize});
            button->setImage(plat::ui::imageNamed(kPalettePictures[i]), plat::ui::ControlStateNormal);
            palette->addSubview(button);
            tools.push_back(button);
        }
        // Counted from the right edge, the width slider starts at 768 - 2 * 176 = 416 and the
        // opacity slider at 768 - 176 = 592, which leaves 16 free at the end. Opacity stops at
        // 0.3, so a stroke cannot be made invisible.
        auto width = paletteSlider(kPaletteNibWidth - 2 * (kPaletteSliderWidth + 16), 5.0, 32.0);
        auto alpha = paletteSlider(kPaletteNibWidth - (kPaletteSliderWidth + 16), 0.3, 1.0);
        width->addTarget(paletteAction(weakOwner, [](ZKDrawableViewController& screen) { screen.changeStrokeWidth(); }),
                         plat::ui::ControlEventValueChanged);
        alpha->addTarget(paletteAction(weakOwner, [](ZKDrawableViewController& screen) { screen.changeStrokeAlpha(); }),
                         plat::ui::ControlEventValueChanged);
        palette->addSubview(width);
        palette->addSubview(alpha);
        owner->setToolPalette(palette);
        owner->setTools(std::move(tools));
        owner->setWidthSlider(width);
        owner->setAlphaSlider(alpha);
        return std::vector<std::shared_ptr<plat::ui::View>>{palette};
    });
}

void ZKDrawableViewController::viewDidLoad() {
    ZKBaseViewController::viewDidLoad();
    m_radioButtonSetController = std::make_shared<plat::ui::RadioButtonSetController>();
    // shared_from_this needs the screen to be held by a shared_ptr already, so this cannot move
    // into a constructor.
    m_radioButtonSetController->setDelegate(
        std::dynamic_pointer_cast<plat::ui::RadioButtonSetControllerDelegate>(shared_from_this()));
}

// Created on first use and then kept, so each call returns the same item. Its action holds the
// screen weakly because the screen owns the item.
const std::shared_ptr<plat::ui::BarButtonItem>& ZKDrawableViewController::enableMarkerButtonItem() {
    if (!m_enableMarkerButtonItem) {
        std::weak_ptr<plat::ui::ViewController> self = weak_from_this();
        m_enableMarkerButtonItem = plat::ui::BarButtonItem::withImage(
            plat::ui::imageNamed("sketch_pen"), plat::ui::BarButtonItemStyle::Plain, [self](plat::ui::BarButtonItem&) {
                if (auto screen = std::dynamic_pointer_cast<ZKDrawableViewController>(self.lock())) {
                    screen->enableMarker();
                }
            });
    }
    return m_enableMarkerButtonItem;
}

const std::shared_ptr<plat::ui::BarButtonItem>& ZKDrawableViewController::disableMarkerButtonItem() {
    if (!m_disableMarkerButtonItem) {
        std::weak_ptr<plat::ui::ViewController> self = weak_from_this();
        m_disableMarkerButtonItem = plat::ui::BarButtonItem::withSystemItem(
            plat::ui::BarButtonSystemItem::Done, [self](plat::ui::BarButtonItem&) {
                if (auto screen = std::dynamic_pointer_cast<ZKDrawableViewController>(self.lock())) {
                    screen->disableMarker();
                }
            });
    }
    return m_disableMarkerButtonItem;
}

void ZKDrawableViewController::addBelowDemoOverlay(const std::shared_ptr<plat::ui::View>& added) {
    const auto screenView = view();
    const auto overlay = demoView();
    // The superview test ensures that the search below finds the overlay. Inserting at its index
    // pushes it up by one: with content and overlay, the drawing view goes in at 1 and the palette
    // then at 2, leaving the overlay last and therefore on top.
    if (overlay && overlay->superview() == screenView) {
        const auto& subviews = screenView->subviews();
        const auto at = std::find(subviews.begin(), subviews.end(), overlay) - subviews.begin();
        added->removeFromSuperview();
        screenView->insertSubview(added, at);
        return;
    }
    screenView->addSubview(added);
}

void ZKDrawableViewController::enableMarker() {
    // A second call while drawing is on must not replace the view, or the strokes made so far
    // would be lost.
    if (m_drawingView) {
        return;
    }
    if (respondsToDrawingViewWillEnable()) {
        // Observers and the will-hook run before the drawing view exists, so drawingView() is
        // still null for them.
        plat::NotificationCenter::defaultCenter().post(kZKNotificatoinDrawingViewWillAppear,
                                                       static_cast<const plat::ui::ViewController*>(this));
        drawingViewWillEnable();
    }
    const auto screenView = view();
    // The overlay is a child of the screen's view, so it takes the bounds, which are in that
    // view's own coordinates, and not the frame.
    m_drawingView = ZKDrawingView::create(screenView->bounds());
    m_drawingView->setEventDelegate(std::dynamic_pointer_cast<ZKDrawingViewEventDelegate>(shared_from_this()));
    addBelowDemoOverlay(m_drawingView);
    if (respondsToDrawingViewDidEnable()) {
        drawingViewDidEnable(m_drawingView);
    }
    // This comes after the did-enable hook, so the view's own tool bar ends up hidden whatever the
    // hook did to it.
    m_drawingView->setToolBarHidden(true);
    if (!m_toolPalette) {
        registerToolPaletteNib();
        // Loading fills m_toolPalette, m_tools and both sliders through the setters, which is why
        // the palette is tested again right after.
        plat::ui::Nib::loadNibNamed(kPaletteNibName, this);
        if (m_toolPalette) {
            m_toolPalette->setAutoresizingMask(plat::ui::AutoresizingFlexibleWidth |
                                               plat::ui::AutoresizingFlexibleTopMargin);
        }
        if (m_radioButtonSetController) {
            m_radioButtonSetController->setButtons(m_tools);
        }
    }
    if (m_toolPalette) {
        // The position is worked out at each enabling, as the screen may have changed size while
        // the palette was detached. In a view 1024 high the palette lands at y = 964. It is added
        // after the drawing view so that it lies above it and receives its own touches.
        const auto frame = screenView->frame();
        const double height = m_toolPalette->frame().height();
        m_toolPalette->setFrame({0, frame.height() - height, frame.width(), height});
        addBelowDemoOverlay(m_toolPalette);
    }
    // The drawing view is new but the palette may still show the settings of an earlier session,
    // so the controls are set from the view.
    if (m_radioButtonSetController) {
        m_radioButtonSetController->setSelectedIndex(ZKDrawingView::markerIndexOfColor(m_drawingView->strokeColor()));
    }
    if (m_widthSlider) {
        m_widthSlider->setValue(m_drawingView->strokeWidth());
    }
    if (m_alphaSlider) {
        m_alphaSlider->setValue(m_drawingView->strokeAlpha());
    }
}

void ZKDrawableViewController::disableMarker() {
    if (!m_drawingView) {
        return;
    }
    // The will-hook still gets the attached view with its strokes; it is the last point at which a
    // screen can use the drawing.
    if (respondsToDrawingViewWillDisable()) {
        plat::NotificationCenter::defaultCenter().post(kZKNotificatoinDrawingViewWillDisppear,
                                                       static_cast<const plat::ui::ViewController*>(this));
        drawingViewWillDisable(m_drawingView);
    }
    m_drawingView->removeFromSuperview();
    m_drawingView.reset();
    if (respondsToDrawingViewDidDisable()) {
        drawingViewDidDisable(nullptr);
    }
    if (m_toolPalette) {
        // Only detached: m_toolPalette and the sliders stay, and the next enableMarker puts them
        // back without loading the nib.
        m_toolPalette->removeFromSuperview();
    }
}

plat::Image ZKDrawableViewController::drawOnImage(const plat::Image& image) {
    if (!m_drawingView) {
        return image;
    }
    const bool pad = plat::DeviceInfo::shared().idiom() == plat::UserInterfaceIdiom::pad;
    return m_drawingView->renderWithBackgroundImage(image, pad ? 1.0 : 0.0);
}

std::optional<plat::Image> ZKDrawableViewController::imageToSend() {
    // Covers two cases: without a captured picture the result is empty, and with drawing off it is
    // the picture unchanged. Past this test both the picture and the drawing view exist.
    if (!m_cacheImage || !m_drawingView) {
        return m_cacheImage;
    }
    return drawOnImage(*m_cacheImage);
}

void ZKDrawableViewController::radioButtonSetController(plat::ui::RadioButtonSetController&, unsigned long index) {
    plat::logDebugf("Someone just selected button %u!", static_cast<unsigned>(index));
    const auto& colors = ZKDrawingView::markerColors();
    // An index past the end of the colour list, or a selection made while drawing is off, changes
    // nothing.
    if (index < colors.size() && m_drawingView) {
        m_drawingView->setStrokeColor(colors[index]);
    }
}

void ZKDrawableViewController::changeStrokeWidth() {
    if (m_drawingView && m_widthSlider) {
        // Pen and eraser share the one slider, so both widths are set whichever is in use.
        m_drawingView->setStrokeWidth(m_widthSlider->value());
        m_drawingView->setStrokeEraserWidth(m_widthSlider->value());
    }
}

void ZKDrawableViewController::changeStrokeAlpha() {
    if (m_drawingView && m_alphaSlider) {
        m_drawingView->setStrokeAlpha(m_alphaSlider->value());
    }
}

void ZKDrawableViewController::drawingViewDidStartDrawing(ZKDrawingView&) {
    plat::logDebug("subclaas controller should implement this message(drawingViewDidStartDrawing)");
}

void ZKDrawableViewController::drawingViewDidEndDrawing(ZKDrawingView&) {
    plat::logDebug("subclaas controller should implement this message(drawingViewDidEndDrawing)");
}
