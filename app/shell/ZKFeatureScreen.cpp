/*
 * Steps shared by feature screens, written as free functions that keep no state of their own. Each
 * works on the screen it is given and, where behaviour differs, asks the screen's
 * ViewControllerBaseCapability, testing the matching respondsTo method before it asks for the
 * start image choice or bar items. A tap on the back item goes to the capability's logout.
 */
#include "app/shell/ZKFeatureScreen.h"

#include "app/receivers/LumoraCheck.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/sending/SendToDevice.h"
#include "app/sending/ZKDataTransmitter.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationItem.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace ZKFeatureScreen {

void observeBackground(const std::shared_ptr<plat::ui::ViewController>& screen,
                       std::function<void(plat::ui::ViewController&)> didEnterBackground) {
    // The notification centre keeps the handler, so a strong pointer here would keep the screen
    // alive for as long as it is registered.
    std::weak_ptr<plat::ui::ViewController> weakScreen = screen;
    plat::NotificationCenter::defaultCenter().addObserver(
        std::weak_ptr<void>(screen), plat::ui::UIApplicationDidEnterBackgroundNotification,
        &plat::ui::Application::shared(), [weakScreen, didEnterBackground](const plat::Notification&) {
            if (auto alive = weakScreen.lock()) {
                didEnterBackground(*alive);
            }
        });
}

void castStartImageOnAppearing(plat::ui::ViewController& screen, ViewControllerBaseCapability& capability,
                               const std::optional<plat::Image>& startImage) {
    // The order of the tests matters: showStartImage is asked only of a capability that says it
    // answers it.
    if (capability.conformsToViewControllerBaseCapability() && capability.respondsToShowStartImage() &&
        capability.showStartImage() && startImage) {
        SendToDevice::sendImage(screen.shared_from_this(), *startImage);
    }
}

void leaveFeature(plat::ui::ViewController& screen, const std::optional<plat::Image>& startImage) {
    const auto transmitter = ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice();
    const auto device = transmitter ? transmitter->connectedDevice() : nullptr;
    // A professional receiver without a start image is sent nothing, and its display is not
    // stopped either. With no transmitter both branches are skipped and only the closing below
    // remains.
    if (device && LumoraCheck::isLumoraProDevice(*device)) {
        if (startImage) {
            SendToDevice::sendImage(screen.shared_from_this(), *startImage);
        }
    } else if (transmitter) {
        transmitter->stopWifiDisplay();
    }
    if (auto presenting = screen.presentingViewController()) {
        presenting->dismissViewControllerAnimated(true);
    }
}

std::shared_ptr<plat::ui::BarButtonItem> makeLogoutItem(const std::shared_ptr<plat::ui::ViewController>& screen) {
    const auto title = plat::Bundle::main().infoString("CFBundleDisplayName").value_or("BACK");
    std::weak_ptr<plat::ui::ViewController> weakScreen = screen;
    return plat::ui::BarButtonItem::withTitle(
        title, plat::ui::BarButtonItemStyle::Bordered, [weakScreen](plat::ui::BarButtonItem&) {
            // The cast goes across from the screen to its capability; it yields null, and the tap
            // does nothing, when the screen is gone or has no such capability.
            if (auto capability = std::dynamic_pointer_cast<ViewControllerBaseCapability>(weakScreen.lock())) {
                capability->logout();
            }
        });
}

void updateNavigationButtons(plat::ui::ViewController& screen, ViewControllerBaseCapability& capability) {
    // A side the capability does not answer for keeps the items it already has.
    if (capability.respondsToLeftItems()) {
        screen.navigationItem().setLeftBarButtonItems(capability.leftItems());
    }
    if (capability.respondsToRightItems()) {
        screen.navigationItem().setRightBarButtonItems(capability.rightItems());
    }
}

std::string className(const plat::ui::ViewController& screen) {
    // Applied to a reference to a polymorphic object, typeid gives the class of the actual screen,
    // not ViewController.
    const char* mangled = typeid(screen).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : mangled;
    // __cxa_demangle allocates its result with malloc, so it is released with free once the text
    // is copied. When demangling fails the mangled name is returned.
    std::free(readable);
    return name;
}

}  // namespace ZKFeatureScreen
