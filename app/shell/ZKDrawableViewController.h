#pragma once
// The base screen the user can draw on: the sketch item turns on a drawing overlay over the
// screen's view with a palette of six colours and width and opacity sliders along the bottom; the
// Done item turns it off and discards the drawing. What the screen casts is imageToSend: the last
// captured picture (cacheImage) with the drawing over it while drawing is on. The overlay and the
// palette always stay below the demo overlay. Main thread.

#include "app/photos/ZKDrawingView.h"
#include "app/photos/ZKDrawingViewEventDelegate.h"
#include "app/shell/ZKBaseViewController.h"
#include "app/shell/ZKDrawableViewControllerNotify.h"
#include "app/shell/ZKNotificationNames.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/RadioButtonSetController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// kZKNotificatoinDrawingViewWillAppear / WillDisppear (ZKNotificationNames.h) are posted with the
// screen as object, only by screens that have the matching will-hook.

class ZKDrawableViewController : public ZKBaseViewController,
                                 public ZKDrawingViewEventDelegate,
                                 public ZKDrawableViewControllerNotify,
                                 public plat::ui::RadioButtonSetControllerDelegate {
public:
    inline static const std::string kPaletteNibName = "ZKDrawingToolPalette";
    static constexpr double kPaletteHeight = 60;

    // Registers the palette's nib unless it is registered already.
    static void registerToolPaletteNib();

    void viewDidLoad() override;

    void enableMarker();
    void disableMarker();
    const std::shared_ptr<plat::ui::BarButtonItem>& enableMarkerButtonItem();
    const std::shared_ptr<plat::ui::BarButtonItem>& disableMarkerButtonItem();

    // The picture with the drawing over it while drawing is on (scale 1 on a pad, the screen's
    // elsewhere); the picture itself while it is off.
    plat::Image drawOnImage(const plat::Image& image);
    // cacheImage through drawOnImage; nothing before a picture was captured.
    std::optional<plat::Image> imageToSend();
    const std::optional<plat::Image>& cacheImage() const { return m_cacheImage; }
    void setCacheImage(std::optional<plat::Image> image) { m_cacheImage = std::move(image); }

    // Null while drawing is off.
    const std::shared_ptr<ZKDrawingView>& drawingView() const { return m_drawingView; }
    const std::shared_ptr<plat::ui::RadioButtonSetController>& radioButtonSetController() const {
        return m_radioButtonSetController;
    }

    void radioButtonSetController(plat::ui::RadioButtonSetController& controller, unsigned long index) override;
    void changeStrokeWidth();
    void changeStrokeAlpha();
    void drawingViewDidStartDrawing(ZKDrawingView& drawingView) override;
    void drawingViewDidEndDrawing(ZKDrawingView& drawingView) override;

    // The palette and its outlets, filled by the nib.
    const std::shared_ptr<plat::ui::View>& toolPalette() const { return m_toolPalette; }
    void setToolPalette(std::shared_ptr<plat::ui::View> palette) { m_toolPalette = std::move(palette); }
    const std::vector<std::shared_ptr<plat::ui::Button>>& tools() const { return m_tools; }
    void setTools(std::vector<std::shared_ptr<plat::ui::Button>> tools) { m_tools = std::move(tools); }
    const std::shared_ptr<plat::ui::Slider>& widthSlider() const { return m_widthSlider; }
    void setWidthSlider(std::shared_ptr<plat::ui::Slider> slider) { m_widthSlider = std::move(slider); }
    const std::shared_ptr<plat::ui::Slider>& alphaSlider() const { return m_alphaSlider; }
    void setAlphaSlider(std::shared_ptr<plat::ui::Slider> slider) { m_alphaSlider = std::move(slider); }

protected:
    // Puts the view into the screen's view just below the demo overlay when it is shown, else on top.
    void addBelowDemoOverlay(const std::shared_ptr<plat::ui::View>& view);

private:
    std::shared_ptr<plat::ui::BarButtonItem> m_enableMarkerButtonItem;
    std::shared_ptr<plat::ui::BarButtonItem> m_disableMarkerButtonItem;
    std::shared_ptr<ZKDrawingView> m_drawingView;
    std::optional<plat::Image> m_cacheImage;
    std::shared_ptr<plat::ui::RadioButtonSetController> m_radioButtonSetController;
    std::shared_ptr<plat::ui::View> m_toolPalette;
    std::vector<std::shared_ptr<plat::ui::Button>> m_tools;
    std::shared_ptr<plat::ui::Slider> m_widthSlider;
    std::shared_ptr<plat::ui::Slider> m_alphaSlider;
};
