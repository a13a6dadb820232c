#pragma once
// The entry screen the main screen opens while no receiver is selected. It decides which kinds of
// receiver the app looks for: one tap registers dongles (with the app's vendor), Chromecasts and
// screen boxes, spins discovery for a second under an animated HUD and opens the receiver list when
// anything answered. Demo and offline mode select a placeholder receiver instead, register its kind
// next to the earlier ones and return to the main screen; demo mode warns first.

#include "app/shell/ZKBaseViewController.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <memory>
#include <string>

class ZKDeviceController;
namespace plat::ui {
class AlertView;
}

class ZKLumoraOptionsViewController : public ZKBaseViewController, public plat::ui::AlertViewDelegate {
public:
    inline static const std::string kStoryboardName = "ZKLumoraOptionsViewController";
    inline static const std::string kSegueDeviceList = "showDeviceList";
    inline static const std::string kSegueBackToGrid = "backToGrid";
    static constexpr double kLoadingImageSize = 113.0;
    static constexpr double kLoadingAnimationDuration = 0.5;

    // Registers the screen's storyboard once, and the receiver list's it leads to.
    static void registerStoryboards();

    ~ZKLumoraOptionsViewController() override;

    // The three buttons over the whole screen.
    void loadView() override;
    void viewDidLoad() override;

    void lumora();
    void registerLumora();
    void demoMode();
    void performDemoModeGridView();
    void lumoraProOfflineMode();
    void showLoadingAnimation();
    void hideLoadingAnimation();

    void alertViewDidDismissWithButtonIndex(plat::ui::AlertView& alertView, long buttonIndex) override;

    const std::shared_ptr<ZKDeviceController>& deviceController() const { return m_deviceController; }
    const std::shared_ptr<plat::ui::ImageView>& loadingImageView() const { return m_loadingImageView; }
    const std::shared_ptr<plat::ui::AlertView>& demoAlertView() const { return m_demoAlertView; }
    const std::shared_ptr<plat::ui::Button>& lumoraButton() const { return m_lumoraButton; }
    const std::shared_ptr<plat::ui::Button>& demoButton() const { return m_demoButton; }
    const std::shared_ptr<plat::ui::Button>& offlineButton() const { return m_offlineButton; }

private:
    std::shared_ptr<ZKLumoraOptionsViewController> self();

    std::shared_ptr<ZKDeviceController> m_deviceController;
    std::shared_ptr<plat::ui::ImageView> m_loadingImageView;
    std::shared_ptr<plat::ui::AlertView> m_demoAlertView;
    std::shared_ptr<plat::ui::Button> m_lumoraButton;
    std::shared_ptr<plat::ui::Button> m_demoButton;
    std::shared_ptr<plat::ui::Button> m_offlineButton;
};
