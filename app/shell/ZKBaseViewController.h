#pragma once
// The base of the app's plain screens: it rotates by the app's orientation rule, shows the demo
// overlay while the demo receiver is selected (demoCallback may come from the sending thread; the
// overlay is shown from the main queue), and on disappearing hides every progress display on its
// own view and on its navigation controller's.

#include "app/sending/ZKDemoDataTransmitterDelegate.h"
#include "app/shell/ZKDemoViewOwner.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ViewController.h"

#include <optional>

class ZKBaseViewController : public plat::ui::ViewController,
                             public ZKDemoDataTransmitterDelegate,
                             public ZKDemoViewOwner {
public:
    void viewWillDisappear(bool animated) override;

    bool shouldAutorotate() override { return true; }
    unsigned supportedInterfaceOrientations() override;

    void demoCallback() override;
    // Pushes the plain web screen on the demo-mode support page.
    void demoMore() override;
    // Dismisses the screen, animated.
    void dismiss();

    // The picture cast when a feature screen is shown.
    const std::optional<plat::Image>& startImage() const { return m_startImage; }
    void setStartImage(std::optional<plat::Image> image) { m_startImage = std::move(image); }

private:
    std::optional<plat::Image> m_startImage;
};
