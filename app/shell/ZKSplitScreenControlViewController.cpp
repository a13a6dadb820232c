/*
 * Lets the user choose how the TV is split and which part this device takes, with one button for
 * each place. setScreenNumber() locks the buttons, sends the request through the transmitter and
 * unlocks them when an answer or an error comes back. The selected button marks the place the
 * receiver confirmed, not the one asked for. The transmitter's handlers pass their work to the
 * main queue, where the buttons are changed.
 */
#include "app/shell/ZKSplitScreenControlViewController.h"

#include "app/receivers/ZKDeviceController.h"
#include "app/sending/ZKDataTransmitter.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/Create.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

#include <utility>

void ZKSplitScreenControlViewController::registerStoryboard() {
    ZKLumoraEntryStoryboards::registerSingleScreen(kStoryboardName, [] {
        return std::static_pointer_cast<plat::ui::ViewController>(
            plat::ui::create<ZKSplitScreenControlViewController>());
    });
}

void ZKSplitScreenControlViewController::loadView() {
    const auto bounds = plat::ui::Screen::mainScreen().bounds();
    auto root = plat::ui::View::create(bounds);
    root->setBackgroundColor(plat::Color::whiteColor());

    // Three rows: the whole screen, the two halves, the four quarters (two by two).
    const double width = std::min(160.0, (bounds.width() - 60) / 2);
    // Pictures are 16:9. On a screen 320 wide the width is (320 - 60) / 2 = 130, so the columns
    // start at 20 and 170 and end at 150 and 300: 20 points at each side and 20 between. From 380
    // upwards the width stays at 160.
    const double height = width * 9 / 16;
    const double left = bounds.width() / 2 - width - 10;
    const double right = bounds.width() / 2 + 10;
    const double top = 84;
    // The buttons hold their handlers and the screen holds the buttons, so the handlers take a
    // weak pointer to avoid a cycle.
    std::weak_ptr<ZKSplitScreenControlViewController> weak =
        std::static_pointer_cast<ZKSplitScreenControlViewController>(shared_from_this());
    // Besides placing the button, this adds it to m_allButtons, the list that selecting, enabling
    // and disabling go through; a button made another way would be left out of all three. Each
    // picture needs a second one whose name ends in "_selected".
    const auto make = [&](const std::string& picture, double x, double y,
                          void (ZKSplitScreenControlViewController::*action)()) {
        auto button = plat::ui::Button::create({x, y, width, height});
        button->setImage(plat::ui::imageNamed(picture), plat::ui::ControlStateNormal);
        button->setImage(plat::ui::imageNamed(picture + "_selected"), plat::ui::ControlStateSelected);
        button->addTarget(
            [weak, action](plat::ui::Control&) {
                if (auto screen = weak.lock()) {
                    (screen.get()->*action)();
                }
            },
            plat::ui::ControlEventTouchUpInside);
        root->addSubview(button);
        m_allButtons.push_back(button);
        return button;
    };
    using Screen = ZKSplitScreenControlViewController;
    m_fullScreenButton = make("split_full", bounds.width() / 2 - width / 2, top, &Screen::fullScreen);
    // With buttons 90 high the halves start at 84 + 90 + 30 = 204 and the quarters at 324 and 434.
    const double duo = top + height + 30;
    m_duoLeftButton = make("split_duo_left", left, duo, &Screen::duoLeft);
    m_duoRightButton = make("split_duo_right", right, duo, &Screen::duoRight);
    const double quad = duo + height + 30;
    m_quadTopLeftButton = make("split_quad_top_left", left, quad, &Screen::quadTopLeft);
    m_quadTopRightButton = make("split_quad_top_right", right, quad, &Screen::quadTopRight);
    m_quadBottomLeftButton = make("split_quad_bottom_left", left, quad + height + 20, &Screen::quadBottomLeft);
    m_quadBottomRightButton = make("split_quad_bottom_right", right, quad + height + 20, &Screen::quadBottomright);
    setView(root);
}

void ZKSplitScreenControlViewController::viewDidLoad() {
    ZKBaseViewControllerInTabbarController::viewDidLoad();
    navigationItem().setTitle(plat::localized("Split Screen"));
    // Fetched once when the view loads, so later requests go to the device that was current then.
    m_dataTransmitter = ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice();
}

void ZKSplitScreenControlViewController::viewWillAppear(bool animated) {
    ZKBaseViewControllerInTabbarController::viewWillAppear(animated);
    if (m_dataTransmitter && m_dataTransmitter->isWIFIDisplayOn()) {
        createSpotlightOnButton(
            correspondingButtonOfScreen(m_dataTransmitter->screenNumber(), m_dataTransmitter->screenPosition()));
    } else {
        disableAllButtons();
    }
}

void ZKSplitScreenControlViewController::setScreenNumber(uint16_t screenNumber, uint16_t position) {
    // Locked before the request goes out, so a second tap cannot start another one while the first
    // is open. With no transmitter they stay locked, as no answer would come to unlock them.
    disableAllButtons();
    if (!m_dataTransmitter) {
        return;
    }
    std::weak_ptr<ZKSplitScreenControlViewController> weak =
        std::static_pointer_cast<ZKSplitScreenControlViewController>(shared_from_this());
    m_dataTransmitter->setSplitControlWithScreenNumber(
        screenNumber, position,
        [weak](uint64_t number, uint64_t confirmed) {
            plat::DispatchQueue::main().async([weak, number, confirmed] {
                if (auto screen = weak.lock()) {
                    // If the left half (2, 1) was asked for and the answer is (2, 2), the right
                    // half lights up. An answer that fits no button clears the selection.
                    screen->createSpotlightOnButton(screen->correspondingButtonOfScreen(number, confirmed));
                    screen->enableAllButtons();
                }
            });
        },
        [weak](const std::optional<plat::Error>&) {
            // After an error only the lock is lifted; the selection still shows the last known
            // place.
            plat::DispatchQueue::main().async([weak] {
                if (auto screen = weak.lock()) {
                    screen->enableAllButtons();
                }
            });
        });
}

// A full screen ignores the position. Positions count from 1, and the quarters run left to right,
// then down, so (4, 3) is the bottom left. Anything else, such as (3, 1) or (2, 0), gives null;
// the range check also keeps position - 1 inside the array, since an unsigned 0 would wrap round.
std::shared_ptr<plat::ui::Button> ZKSplitScreenControlViewController::correspondingButtonOfScreen(
    uint64_t screenNumber, uint64_t position) const {
    if (screenNumber == 1) {
        return m_fullScreenButton;
    }
    if (screenNumber == 2 && (position == 1 || position == 2)) {
        return position == 1 ? m_duoLeftButton : m_duoRightButton;
    }
    if (screenNumber == 4 && position >= 1 && position <= 4) {
        const std::shared_ptr<plat::ui::Button> quarters[] = {m_quadTopLeftButton, m_quadTopRightButton,
                                                              m_quadBottomLeftButton, m_quadBottomRightButton};
        return quarters[position - 1];
    }
    return nullptr;
}

// Clears the whole group first, so at most one button is selected; null leaves none.
void ZKSplitScreenControlViewController::createSpotlightOnButton(const std::shared_ptr<plat::ui::Button>& button) {
    for (const auto& each : m_allButtons) {
        each->setSelected(false);
    }
    if (button) {
        button->setSelected(true);
    }
}

void ZKSplitScreenControlViewController::enableAllButtons() {
    for (const auto& button : m_allButtons) {
        button->setEnabled(true);
    }
}

// Changes only whether buttons can be tapped, not which one is selected.
void ZKSplitScreenControlViewController::disableAllButtons() {
    for (const auto& button : m_allButtons) {
        button->setEnabled(false);
    }
}
