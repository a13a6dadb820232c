/*
 * Puts up three buttons and turns each tap into scanner registrations and, for demo and offline, a
 * selected device on the shared device controller. The Lumora path scans while the caller waits
 * and moves on only if something was found; the other two unwind at once or after a warning. The
 * segues they perform are attached by the storyboard factory, so the screen has to be made through
 * it. The button actions rely on viewDidLoad having fetched the controller and built the loading
 * picture.
 */
#include "app/shell/ZKLumoraOptionsViewController.h"

#include "app/receivers/DiscoveryNotices.h"
#include "app/receivers/LumoraCheck.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKChromecastScanner.h"
#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKDemoDeviceScanner.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKGenericDeviceScanner.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/receivers/ZKOfflineDeviceScanner.h"
#include "app/receivers/ZKScreenDevice.h"
#include "app/receivers/ZKScreenDeviceScanner.h"
#include "app/sending/ZKChromecastDataTransmitter.h"
#include "app/sending/ZKDemoDataTransmitter.h"
#include "app/sending/ZKGenericDeviceDataTransmitter.h"
#include "app/sending/ZKOfflineDeviceDataTransmitter.h"
#include "app/sending/ZKScreenDataTransmitter.h"
#include "app/shell/ZKDeviceListViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Create.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"

#include <atomic>

namespace {

std::shared_ptr<plat::ui::Button> optionsButton(const std::string& title, const plat::ui::Rect& frame,
                                                std::function<void()> action) {
    auto button = plat::ui::Button::create(frame);
    button->setTitle(title, plat::ui::ControlStateNormal);
    // With all four margins flexible the button keeps its size and its relative place when the
    // root view is resized.
    button->setAutoresizingMask(plat::ui::AutoresizingFlexibleLeftMargin | plat::ui::AutoresizingFlexibleRightMargin |
                                plat::ui::AutoresizingFlexibleTopMargin | plat::ui::AutoresizingFlexibleBottomMargin);
    // The button owns this closure, and the screen owns the button, so an action must not hold the
    // screen strongly.
    button->addTarget([action = std::move(action)](plat::ui::Control&) { action(); },
                      plat::ui::ControlEventTouchUpInside);
    return button;
}

}  // namespace

void ZKLumoraOptionsViewController::registerStoryboards() {
    // Comes before the early return because the segue below ends in the list's storyboard, which
    // has to be known by the time the factory asks for it.
    ZKDeviceListViewController::registerStoryboards();
    if (plat::ui::Storyboard::isRegistered(kStoryboardName)) {
        return;
    }
    plat::ui::Storyboard::Layout layout;
    layout.initialViewController = kStoryboardName;
    layout.factories[kStoryboardName] = [] {
        // Segues belong to the instance, so each new screen gets its own pair before it is handed
        // out.
        auto screen = plat::ui::create<ZKLumoraOptionsViewController>();
        screen->addSegue(kSegueDeviceList, plat::ui::SegueTemplate::modal(ZKDeviceListViewController::kStoryboardName));
        screen->addSegue(kSegueBackToGrid, plat::ui::SegueTemplate::unwind(kSegueBackToGrid));
        return std::static_pointer_cast<plat::ui::ViewController>(screen);
    };
    // Forwards to the list's own storyboard, so the modal segue gets the list just as that
    // storyboard builds it.
    layout.factories[ZKDeviceListViewController::kStoryboardName] = [] {
        return plat::ui::Storyboard::storyboardWithName(ZKDeviceListViewController::kStoryboardName)
            ->instantiateInitialViewController();
    };
    plat::ui::Storyboard::registerStoryboard(kStoryboardName, layout);
}

ZKLumoraOptionsViewController::~ZKLumoraOptionsViewController() {
    if (m_demoAlertView) {
        // Detached before it is let go, so an alert still held elsewhere has no screen to report
        // to.
        m_demoAlertView->setDelegate({});
        m_demoAlertView.reset();
    }
}

// Needs a shared pointer to own the screen already, so it can't be used in the constructor or the
// destructor.
std::shared_ptr<ZKLumoraOptionsViewController> ZKLumoraOptionsViewController::self() {
    return std::static_pointer_cast<ZKLumoraOptionsViewController>(shared_from_this());
}

void ZKLumoraOptionsViewController::loadView() {
    const auto bounds = plat::ui::Screen::mainScreen().bounds();
    auto root = plat::ui::View::create(bounds);
    root->setBackgroundColor(plat::Color::blackColor());
    const double width = 240;
    const double left = bounds.width() / 2 - width / 2;
    // Three buttons of 60 at steps of 80 take 220 points, and half of that is 110, which centres
    // the group. On a 320 by 480 screen left is 40 and top is 130; the buttons start at 130, 210
    // and 290 and end at 350, leaving 130 below.
    const double top = bounds.height() / 2 - 110;
    auto weak = std::weak_ptr<ZKLumoraOptionsViewController>(
        std::static_pointer_cast<ZKLumoraOptionsViewController>(shared_from_this()));
    // Wraps a method in a closure that holds the screen weakly. A tap after the screen has gone
    // does nothing, and during the action the locked pointer keeps the screen alive.
    auto run = [weak](void (ZKLumoraOptionsViewController::*action)()) {
        return [weak, action] {
            if (auto screen = weak.lock()) {
                (screen.get()->*action)();
            }
        };
    };
    m_lumoraButton =
        optionsButton(plat::localized("Lumora"), {left, top, width, 60}, run(&ZKLumoraOptionsViewController::lumora));
    m_demoButton = optionsButton(plat::localized("Demo"), {left, top + 80, width, 60},
                                 run(&ZKLumoraOptionsViewController::demoMode));
    m_offlineButton = optionsButton(plat::localized("Offline"), {left, top + 160, width, 60},
                                    run(&ZKLumoraOptionsViewController::lumoraProOfflineMode));
    for (const auto& button : {m_lumoraButton, m_demoButton, m_offlineButton}) {
        root->addSubview(button);
    }
    setView(root);
}

void ZKLumoraOptionsViewController::viewDidLoad() {
    ZKBaseViewController::viewDidLoad();
    m_deviceController = ZKDeviceController::sharedDeviceController();
    m_loadingImageView = plat::ui::ImageView::create();
    m_loadingImageView->setFrame({0, 0, kLoadingImageSize, kLoadingImageSize});
    std::vector<std::shared_ptr<const plat::Image>> frames;
    for (const char* name : {"new_loading_01", "new_loading_02", "new_loading_03", "new_loading_04"}) {
        // A picture that can't be loaded is left out, so the animation gets fewer frames rather
        // than a null one.
        if (auto image = plat::ui::imageNamed(name)) {
            frames.push_back(image);
        }
    }
    m_loadingImageView->setAnimationImages(std::move(frames));
    m_loadingImageView->setAnimationDuration(kLoadingAnimationDuration);
}

// The order matters: scanners must be registered before the scan, and the HUD must be up before
// it, as the scan keeps this method from going on until it ends.
void ZKLumoraOptionsViewController::lumora() {
    registerLumora();
    showLoadingAnimation();
    // Returns after spinning the run loop for a second, with whatever answered meanwhile found.
    m_deviceController->startScan();
    // With nothing found the screen stays as it is, and the user can tap again or choose another
    // mode.
    if (!m_deviceController->disvoceredDevices().empty()) {
        performSegueWithIdentifier(kSegueDeviceList, shared_from_this());
    }
    // Queued rather than called directly, so the HUD goes only after this method has returned and
    // any segue has been started.
    plat::DispatchQueue::main().async([weak = std::weak_ptr<ZKLumoraOptionsViewController>(self())] {
        if (auto screen = weak.lock()) {
            screen->hideLoadingAnimation();
        }
    });
}

void ZKLumoraOptionsViewController::registerLumora() {
    // Starting from an empty set keeps repeated taps from adding the same scanners again and drops
    // a demo or offline scanner left by an earlier choice.
    m_deviceController->unregisterAllScannerForAllDevices();
    const auto vendor = LumoraCheck::vendorStringFromPlist();
    // A missing vendor and an empty one are treated alike: only the dongle scanner is skipped, and
    // the two registrations at the end still happen.
    if (vendor && !vendor->empty()) {
        m_deviceController->registerScanner<ZKGenericDeviceScanner, ZKGenericDeviceDataTransmitter, ZKGenericDevice>(
            ZKGenericDeviceScanner::lumoraPredicate(*vendor));
    } else {
        DiscoveryNotices::shared().noteMissingSetting("vendorString");
        static std::atomic<bool> logged{false};
        // The notice above is given on each call, but exchange returns false just once per
        // process, so the log line appears a single time.
        if (!logged.exchange(true)) {
            plat::log("ZKLumoraOptionsViewController: no vendor string set, dongles are not looked for");
        }
    }
    // The template arguments tie each scanner to the transmitter and device types that go with it.
    m_deviceController->registerScanner<ZKChromecastScanner, ZKChromecastDataTransmitter, ZKChromecastDevice>();
    m_deviceController->registerScanner<ZKScreenDeviceScanner, ZKScreenDataTransmitter, ZKScreenDevice>();
}

void ZKLumoraOptionsViewController::demoMode() {
    // The alert is kept in a member so that its dismissal can be recognised later; another tap
    // replaces it.
    m_demoAlertView = plat::ui::AlertView::create(
        plat::localized("Warning"),
        plat::localized("This is for demo and help (user manual) only. Tap the above icon to find Lumora and "
                        "ChromeCast devices."),
        std::weak_ptr<ZKLumoraOptionsViewController>(self()), plat::localized("OK"));
    m_demoAlertView->show();
}

void ZKLumoraOptionsViewController::alertViewDidDismissWithButtonIndex(plat::ui::AlertView& alertView, long) {
    // Compared by address, so the dismissal of an alert that has since been replaced starts
    // nothing. The button index is ignored because OK is the only button.
    if (m_demoAlertView && &alertView == m_demoAlertView.get()) {
        performDemoModeGridView();
    }
}

void ZKLumoraOptionsViewController::performDemoModeGridView() {
    // Selected before the unwind, so the main screen finds a receiver when it comes back and has
    // no reason to open this screen again.
    m_deviceController->setSelectedDevice(ZKDemoDeviceScanner::demoDevice());
    m_deviceController->registerScanner<ZKDemoDeviceScanner, ZKDemoDataTransmitter, ZKDemoDevice>();
    performSegueWithIdentifier(kSegueBackToGrid, shared_from_this());
}

// Takes the same steps as demo mode but without an alert, so the tap acts at once.
void ZKLumoraOptionsViewController::lumoraProOfflineMode() {
    m_deviceController->setSelectedDevice(ZKOfflineDeviceScanner::offlineDevice());
    m_deviceController->registerScanner<ZKOfflineDeviceScanner, ZKOfflineDeviceDataTransmitter, ZKOfflineDevice>();
    performSegueWithIdentifier(kSegueBackToGrid, shared_from_this());
}

void ZKLumoraOptionsViewController::showLoadingAnimation() {
    auto hud = plat::ui::ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(plat::ui::ProgressHUDMode::CustomView);
    hud->setCustomView(m_loadingImageView);
    // The HUD only hosts the picture; the frames have to be started here and stopped in
    // hideLoadingAnimation().
    m_loadingImageView->startAnimating();
}

void ZKLumoraOptionsViewController::hideLoadingAnimation() {
    m_loadingImageView->stopAnimating();
    // Removes every HUD on the view, so one call also clears those that several taps have stacked
    // up.
    plat::ui::ProgressHUD::hideAllHUDsForView(view(), true);
}
