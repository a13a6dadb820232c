#pragma once
// The transparent overlay the user draws on with a finger: strokes kept as paths, oldest first,
// an eraser (the clear colour) that removes what lies under it, undo of the last stroke through
// the window's undo manager, clear, and its own tool bars (colour segments, width and opacity
// sliders). The colour, the two widths and the opacity live in the standard user defaults.
//
// During a stroke only the stretch between the last two touch points, grown by the marker width,
// is redrawn, without antialiasing; the whole view is redrawn, antialiased, when the finger lifts.
// renderWithBackgroundImage composes the strokes over a picture on the high-priority global queue
// while the caller waits. Main thread otherwise.

#include "app/photos/ZKBezierPath.h"
#include "app/photos/ZKDrawingViewEventDelegate.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKDrawingView : public plat::ui::View {
public:
    static constexpr long kEraserSegment = 5;
    static constexpr double kToolBarHeight = 44;
    static constexpr double kPhoneSecondToolBarHeight = 32;

    // The six stroke colours of the marker segments, in segment order (the last is the eraser).
    static const std::vector<plat::Color>& markerColors();
    // The segment (or palette index) of a colour; 0 for a colour that is none of the six.
    static long markerIndexOfColor(const std::optional<plat::Color>& color);

    static std::shared_ptr<ZKDrawingView> create(const plat::ui::Rect& frame);
    using View::View;
    void init() override;
    std::string className() const override { return "ZKDrawingView"; }

    std::shared_ptr<ZKDrawingViewEventDelegate> eventDelegate() const { return m_eventDelegate.lock(); }
    void setEventDelegate(std::weak_ptr<ZKDrawingViewEventDelegate> delegate) { m_eventDelegate = std::move(delegate); }

    const std::optional<plat::Color>& strokeColor() const { return m_strokeColor; }
    // Stored in the defaults when it is a colour and differs from the current one.
    void setStrokeColor(const std::optional<plat::Color>& color);
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double width);
    double strokeEraserWidth() const { return m_strokeEraserWidth; }
    void setStrokeEraserWidth(double width);
    double strokeAlpha() const { return m_strokeAlpha; }
    void setStrokeAlpha(double alpha);

    bool isDrawing() const { return m_isDrawing; }
    bool showDebugRect() const { return m_showDebugRect; }
    void setShowDebugRect(bool show) { m_showDebugRect = show; }
    const std::vector<std::shared_ptr<ZKBezierPath>>& subpaths() const { return m_subpaths; }
    long subPathCount() const { return static_cast<long>(m_subpaths.size()); }

    void setToolBarHidden(bool hidden);
    void clearAll();
    void undo();
    // The undo action: removes the newest stroke.
    void deleteLastestObject();
    void validateUndoButton(plat::ui::BarButtonItem& item);
    // Six pictures, segment i taking element i; any other count is a programming error.
    void setMarkerSegmentedImages(const std::vector<std::shared_ptr<const plat::Image>>& images);

    // A new picture of the view's size at `scale` (0: the screen's): the background stretched over
    // the bounds (black without one) with the strokes over it. Erasing never reaches the background.
    plat::Image renderWithBackgroundImage(const std::optional<plat::Image>& background, double scale);

    void touchesBegan(const plat::ui::Touches& touches, const plat::ui::Event& event) override;
    void touchesMoved(const plat::ui::Touches& touches, const plat::ui::Event& event) override;
    void touchesEnded(const plat::ui::Touches& touches, const plat::ui::Event& event) override;

    void drawRect(plat::GraphicsContext& context, const plat::ui::Rect& rect) override;
    bool drawsContent() const override { return true; }

    // The built-in controls, made on first use.
    const std::shared_ptr<plat::ui::SegmentedControl>& markerSegmentedControl();
    const std::shared_ptr<plat::ui::Slider>& widthSlider();
    const std::shared_ptr<plat::ui::Slider>& alphaSlider();
    const std::shared_ptr<plat::ui::BarButtonItem>& markerSegmenteButtonItem();
    const std::shared_ptr<plat::ui::BarButtonItem>& widthSliderButtonItem();
    const std::shared_ptr<plat::ui::BarButtonItem>& alphaSliderButtonItem();
    const std::shared_ptr<plat::ui::Toolbar>& additionalToolBar();
    // Phones only; null on tablets.
    const std::shared_ptr<plat::ui::Toolbar>& additionalToolBar2() const { return m_additionalToolBar2; }

    void segmentControlValueChanged();
    void widthValueChanged();
    void alphaVelueChanged();

protected:
    void boundsSizeDidChange(const plat::Size& oldSize) override;

private:
    void buildToolBars();
    void showWidthOnSlider();
    void drawStrokes(plat::GraphicsContext& context, const plat::ui::Rect& rect) const;
    void tellStart();
    void tellEnd();

    std::optional<plat::Color> m_strokeColor;
    double m_strokeWidth = 0;
    double m_strokeEraserWidth = 0;
    double m_strokeAlpha = 1;
    std::vector<std::shared_ptr<ZKBezierPath>> m_subpaths;
    std::shared_ptr<ZKBezierPath> m_path;  // the stroke being drawn
    plat::ui::Point m_previousPoint;
    bool m_isDrawing = false;
    bool m_showDebugRect = false;
    std::weak_ptr<ZKDrawingViewEventDelegate> m_eventDelegate;

    std::shared_ptr<plat::ui::SegmentedControl> m_markerSegmentedControl;
    std::shared_ptr<plat::ui::Slider> m_widthSlider;
    std::shared_ptr<plat::ui::Slider> m_alphaSlider;
    std::shared_ptr<plat::ui::BarButtonItem> m_markerSegmenteButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_widthSliderButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_alphaSliderButtonItem;
    std::shared_ptr<plat::ui::Toolbar> m_additionalToolBar;
    std::shared_ptr<plat::ui::Toolbar> m_additionalToolBar2;
};
