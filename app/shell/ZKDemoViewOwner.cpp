/*
 * Builds the demo overlay in code, registers it as a nib and places it on a screen. The nib's
 * factory fills the owner's outlets, and showDemoOverlay then sets the texts through those outlets
 * and moves the panel to the bottom of the given view. The outlets are weak, so the overlay lives
 * only as long as something else holds it, normally the view it was added to. The More button
 * leads to demoMore(), which the base screens answer with pushDemoModeSupportPage.
 */
#include "app/shell/ZKDemoViewOwner.h"

#include "app/cloud/ZKFunctionURLs.h"
#include "app/shell/ZKWebPageScreen.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/Control.h"
#include "platform/ui/Device.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

#include <vector>

namespace {

// A dark panel that reads the same over dark and light screens: white sentences that wrap over
// two lines each, and a "More" button in the panel's own colours.
constexpr double kWidth = 440;
constexpr double kHeight = 150;
constexpr double kInset = 14;
constexpr double kLabelHeight = 44;

std::shared_ptr<plat::ui::Label> demoSentence(double y) {
    auto label = plat::ui::Label::create({kInset, y, kWidth - 2 * kInset, kLabelHeight});
    // Zero means no line limit, so a long translation can wrap inside the label's height.
    label->setNumberOfLines(0);
    label->setTextAlignment(plat::TextAlignment::Center);
    label->setTextColor(plat::Color::whiteColor());
    label->setFont(plat::Font::systemFontOfSize(16));
    return label;
}

}  // namespace

void ZKDemoViewOwner::registerDemoViewNib() {
    if (plat::ui::Nib::isRegistered(kNibName)) {
        return;
    }
    plat::ui::Nib::registerNib(kNibName, [](void* ownerPointer) {
        // The cast is valid only if the loader was given a ZKDemoViewOwner pointer, as
        // showDemoOverlay does; with multiple inheritance, a pointer to the whole screen turned
        // into void* could have another address.
        auto* owner = static_cast<ZKDemoViewOwner*>(ownerPointer);
        auto view = plat::ui::View::create({0, 0, kWidth, kHeight});
        view->setBackgroundColor(plat::Color{0.1, 0.1, 0.12, 0.9});
        view->layer()->setCornerRadius(10);
        auto label1 = demoSentence(8);
        // The first sentence covers y 8 to 52, and this one starts at 8 + 44 + 4 = 56 and ends at
        // 100; the button below starts at 150 - 8 - 36 = 106, so nothing overlaps.
        auto label2 = demoSentence(8 + kLabelHeight + 4);
        auto more = plat::ui::Button::create({kWidth / 2 - 50, kHeight - 8 - 36, 100, 36});
        more->setBackgroundColor(plat::Color{0.0, 0.36, 0.8, 1});
        more->layer()->setCornerRadius(6);
        more->setTitleColor(plat::Color::whiteColor(), plat::ui::ControlStateNormal);
        view->addSubview(label1);
        view->addSubview(label2);
        view->addSubview(more);
        owner->setDemoView(view);
        owner->setDemoLabel1(label1);
        owner->setDemoLabel2(label2);
        owner->setDemoMoreButton(more);
        more->addTarget(
            [owner, alive = std::weak_ptr<bool>(owner->m_alive)](plat::ui::Control&) {
                // The token expires with the owner, so this check must come before the bare owner
                // pointer is used.
                if (!alive.expired()) {
                    owner->demoMore();
                }
            },
            plat::ui::ControlEventTouchUpInside);
        return std::vector<std::shared_ptr<plat::ui::View>>{view};
    });
}

void ZKDemoViewOwner::showDemoOverlay(const std::shared_ptr<plat::ui::View>& screenView) {
    std::vector<std::shared_ptr<plat::ui::View>> loaded;  // holds a new overlay until it is added
    if (!demoView()) {
        registerDemoViewNib();
        loaded = plat::ui::Nib::loadNibNamed(kNibName, this);
        if (auto label = demoLabel1()) {
            label->setText(plat::localized("All you see will cast to your TV with Lumora dongles/devices"));
        }
        if (auto label = demoLabel2()) {
            label->setText(plat::localized("Selected multimedia will play on TV with Lumora dongles/devices"));
        }
        if (auto button = demoMoreButton()) {
            button->setTitle(plat::localized("More"), plat::ui::ControlStateNormal);
        }
    }
    auto overlay = demoView();
    // An overlay already on this view is left alone, so repeated demo callbacks neither move it
    // nor stack up copies.
    if (!overlay || !screenView || overlay->superview() == screenView) {
        return;
    }
    // The local `overlay` pointer keeps the panel alive between leaving its old parent and joining
    // the new one.
    overlay->removeFromSuperview();
    const auto& bounds = screenView->bounds();
    // In a view 800 high, the 150-high panel gets its centre at 800 - 75 - 50 = 675, so its lower
    // edge is 50 above the bottom.
    overlay->setCenter({bounds.size.width / 2, bounds.size.height - overlay->bounds().size.height / 2 - kBottomMargin});
    screenView->addSubview(overlay);
}

void ZKDemoViewOwner::showDemoOverlayOnMainQueue(std::weak_ptr<plat::ui::ViewController> screen) {
    plat::DispatchQueue::main().async([screen = std::move(screen), this] {
        // `this` is captured bare and is used only once the lock succeeds; that protects it only
        // because `screen` is this same object.
        if (auto alive = screen.lock()) {
            showDemoOverlay(alive->view());
        }
    });
}

void ZKDemoViewOwner::pushDemoModeSupportPage(plat::ui::ViewController& screen) {
    auto navigation = screen.navigationController();
    if (!navigation || !plat::ui::Storyboard::isRegistered(ZKWebPageScreen::kStoryboardName)) {
        return;
    }
    auto page =
        plat::ui::Storyboard::storyboardWithName(ZKWebPageScreen::kStoryboardName)->instantiateInitialViewController();
    // The address is set before the push, so the page has it when it comes on screen.
    if (auto web = std::dynamic_pointer_cast<ZKWebPageScreen>(page)) {
        web->setUrl(ZKFunctionURLs::demoModeSupportURLViaApp(
            plat::ui::Device::currentDevice().identifierForVendor(),
            plat::Bundle::main().infoString("CFBundleShortVersionString").value_or("")));
    }
    navigation->pushViewController(page, true);
}
