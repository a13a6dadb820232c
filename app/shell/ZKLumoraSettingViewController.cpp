/*
 * Acts as a remote control: touches on the pad, the buttons and text typed into a hidden field
 * become keys for the current receiver. The transmitter is looked up anew for each key, so keys
 * follow a change of receiver and are dropped when there is none. loadView() creates the views,
 * viewDidLoad() gives them pictures and delegates, and each appearance refreshes the Facebook
 * button. Leaving takes two keys in sequence, and the pad closes only after both have gone out and
 * it has fully appeared. Closures hold the screen weakly and do their view work on the main queue
 * where they may be called elsewhere.
 */
#include "app/shell/ZKLumoraSettingViewController.h"

#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "app/sending/ZKDataTransmitter.h"
#include "app/shell/ZKLumoraEntryStoryboards.h"
#include "app/shell/ZKNotificationNames.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Localized.h"
#include "platform/media/SystemSound.h"
#include "platform/services/FacebookSession.h"
#include "platform/ui/Create.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"

#include <algorithm>
#include <utility>

namespace {

using plat::services::FacebookSession;
using plat::services::FacebookSessionState;

// The first UTF-16 code unit of UTF-8 text: a character outside the Basic Multilingual Plane
// gives its high surrogate. Malformed bytes count as themselves.
int64_t remotePadFirstUtf16Unit(const std::string& text) {
    // Reading past the end gives 0, so empty text yields 0 instead of an invalid access.
    const auto byte = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(0);
    const auto tail = [&](size_t i) { return byte(i) & 0x3Fu; };
    uint32_t code = lead;
    // The lead byte tells the length of the sequence, and each byte after it adds six bits. C3 A9
    // gives (3 << 6) | 0x29 = 0xE9, and E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC. If the text
    // is too short for its lead byte, no branch applies and the lead byte itself is the result.
    if (lead >= 0xF0 && text.size() >= 4) {
        code = ((lead & 0x07u) << 18) | (tail(1) << 12) | (tail(2) << 6) | tail(3);
    } else if (lead >= 0xE0 && text.size() >= 3) {
        code = ((lead & 0x0Fu) << 12) | (tail(1) << 6) | tail(2);
    } else if (lead >= 0xC0 && text.size() >= 2) {
        code = ((lead & 0x1Fu) << 6) | tail(1);
    }
    if (code > 0xFFFF) {
        // For U+1F600, 0x1F600 - 0x10000 is 0xF600; shifted right by ten that is 0x3D, which gives
        // 0xD83D.
        return 0xD800 + ((code - 0x10000) >> 10);
    }
    return code;
}

// Callers must test the result for null and ask again for each use rather than keep it.
std::shared_ptr<ZKDataTransmitter> remotePadTransmitter() {
    return ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice();
}

bool remotePadOnPhone() {
    const auto model = plat::DeviceInfo::shared().model();
    // An exact match on the model name; any other device gets the two-line titles in updateView().
    return model == "iPhone" || model == "iPod touch";
}

const plat::Color kRemotePadButtonColour{0.25, 0.25, 0.28, 1};
const plat::Color kRemotePadTypingColour{0.0, 0.36, 0.8, 1};

std::shared_ptr<plat::ui::Button> remotePadButton(const std::string& title, const plat::ui::Rect& frame,
                                                  std::function<void()> action) {
    auto button = plat::ui::Button::create(frame);
    button->setTitle(title, plat::ui::ControlStateNormal);
    button->setTitleColor(plat::Color::whiteColor(), plat::ui::ControlStateNormal);
    button->setBackgroundColor(kRemotePadButtonColour);
    button->addTarget([action = std::move(action)](plat::ui::Control&) { action(); },
                      plat::ui::ControlEventTouchUpInside);
    return button;
}

}  // namespace

void ZKLumoraSettingViewController::registerStoryboard() {
    ZKLumoraEntryStoryboards::registerSingleScreen(kStoryboardName, [] {
        // The navigation controller is needed for its bar, which is where the Done button set in
        // loadView() appears.
        return std::static_pointer_cast<plat::ui::ViewController>(
            plat::ui::NavigationController::create(plat::ui::create<ZKLumoraSettingViewController>()));
    });
}

// For closures that the screen's own views or queued blocks hold: a strong pointer there would
// keep the screen alive. It works only once a shared pointer owns the screen.
std::weak_ptr<ZKLumoraSettingViewController> ZKLumoraSettingViewController::weakSelf() {
    return std::static_pointer_cast<ZKLumoraSettingViewController>(shared_from_this());
}

void ZKLumoraSettingViewController::loadView() {
    const auto bounds = plat::ui::Screen::mainScreen().bounds();
    const double width = bounds.width();
    auto root = plat::ui::View::create(bounds);
    root->setBackgroundColor(plat::Color{0.1, 0.1, 0.12, 1});

    // The pad picture with its five touch areas: a 3x3 grid, corners unused.
    const double side = std::min(300.0, width - 40);
    const plat::ui::Rect pad{(width - side) / 2, 84, side, side};
    m_remoteImageView = plat::ui::ImageView::create();
    m_remoteImageView->setFrame(pad);
    m_remoteImageView->setContentMode(plat::ui::ContentMode::ScaleAspectFit);
    root->addSubview(m_remoteImageView);
    const double cell = side / 3;
    // Column and row count from 0. With a side of 300 a cell is 100, so area(2, 1) starts 200
    // right of and 100 below the pad's corner. The areas are added after the picture and so lie
    // above it, where they get the touches.
    const auto area = [&](double column, double row) {
        auto view = plat::ui::create<ZKButtonReceiverView>(
            plat::ui::Rect{pad.origin.x + column * cell, pad.origin.y + row * cell, cell, cell});
        root->addSubview(view);
        return view;
    };
    m_upButtonView = area(1, 0);
    m_leftButtonView = area(0, 1);
    m_okButtonView = area(1, 1);
    m_rightButtonView = area(2, 1);
    m_downButtonView = area(1, 2);

    const auto weak = weakSelf();
    // Turns a method into a button action that does nothing once the screen has gone.
    const auto run = [weak](void (ZKLumoraSettingViewController::*action)()) {
        return [weak, action] {
            if (auto screen = weak.lock()) {
                (screen.get()->*action)();
            }
        };
    };
    double y = pad.origin.y + side + 20;
    // Two halves and the gap of 10 fill the width of the pad: 145 + 10 + 145 for a side of 300.
    const double half = (side - 10) / 2;
    m_backButton = remotePadButton(plat::localized("Back"), {pad.origin.x, y, half, 44},
                                   run(&ZKLumoraSettingViewController::backButtonClick));
    m_keyboardButton = remotePadButton(plat::localized("Keyboard"), {pad.origin.x + half + 10, y, half, 44},
                                       run(&ZKLumoraSettingViewController::toggleTextfield));
    // Selected while what is typed goes to the TV.
    m_keyboardButton->setTitle(plat::localized("Typing to TV"), plat::ui::ControlStateSelected);
    y += 64;
    m_fbLoginButton =
        remotePadButton("", {pad.origin.x, y, side, 54}, run(&ZKLumoraSettingViewController::facebookLogin));
    // The title stays empty here, because updateView() sets text and colour before each
    // appearance.
    m_fbLoginButton->setBackgroundColor(plat::Color::whiteColor());
    y += 74;
    m_versionLabel = plat::ui::Label::create({0, y, width, 24});
    m_versionLabel->setTextAlignment(plat::TextAlignment::Center);
    m_versionLabel->setTextColor(plat::Color{0.7, 0.7, 0.7, 1});
    // Off screen and transparent: it only brings up the keyboard.
    m_hiddenTextField = plat::ui::create<ZKRemotePadTextField>(plat::ui::Rect{0, -10, 1, 1});
    m_hiddenTextField->setAlpha(0);
    // Filled again after each change, so that every deletion finds something to delete.
    m_hiddenTextField->addTarget(
        [](plat::ui::Control& field) {
            // The typed text can be thrown away, as textField() has already sent its key by the
            // time the change is made.
            static_cast<plat::ui::TextField&>(field).setText(std::string(kHiddenTextLength, '0'));
        },
        plat::ui::ControlEventEditingChanged);
    // The list names the base type because the members point to different view classes, which a
    // plain braced list couldn't deduce.
    for (const auto& view : std::initializer_list<std::shared_ptr<plat::ui::View>>{
             m_backButton, m_keyboardButton, m_fbLoginButton, m_versionLabel, m_hiddenTextField}) {
        root->addSubview(view);
    }
    m_dismissBarButton =
        plat::ui::BarButtonItem::withSystemItem(plat::ui::BarButtonSystemItem::Done, [weak](plat::ui::BarButtonItem&) {
            if (auto screen = weak.lock()) {
                screen->dismissCurrentView();
            }
        });
    navigationItem().setRightBarButtonItem(m_dismissBarButton);
    setView(root);
}

void ZKLumoraSettingViewController::viewDidLoad() {
    ZKBaseViewController::viewDidLoad();
    // Loaded once and kept, so a touch only has to swap the picture.
    m_upButtonImage = plat::ui::imageNamed("control_up");
    m_leftButtonImage = plat::ui::imageNamed("control_left");
    m_downButtonImage = plat::ui::imageNamed("control_down");
    m_rightButtonImage = plat::ui::imageNamed("control_right");
    m_okButtonImage = plat::ui::imageNamed("control_ok");
    m_normalButtonImage = plat::ui::imageNamed("control_normal");
    m_remoteImageView->setImage(m_normalButtonImage);

    const auto self = std::static_pointer_cast<ZKLumoraSettingViewController>(shared_from_this());
    // All five areas report to this one delegate, which tells them apart by address.
    for (const auto& view : {m_upButtonView, m_downButtonView, m_leftButtonView, m_rightButtonView, m_okButtonView}) {
        view->setDelegate(self);
    }
    m_hiddenTextField->setDelegate(self);

    const auto info = plat::Bundle::main().infoDictionary();
    // A short version of 2.1 and a build of 57 read as 2.1(57).
    m_versionLabel->setText(info["CFBundleShortVersionString"].asString() + "(" + info["CFBundleVersion"].asString() +
                            ")");

    // Stays false unless there is a transmitter, a connected device, a capability dictionary and a
    // "social" entry equal to "enable"; a gap anywhere in that chain hides the button. This is
    // worked out when the view loads, so a receiver chosen later doesn't change it.
    bool social = false;
    if (auto transmitter = remotePadTransmitter()) {
        if (auto device = transmitter->connectedDevice()) {
            const auto& capabilities = device->bitmaskDictionary();
            if (capabilities) {
                const auto found = capabilities->find("social");
                social = found != capabilities->end() && found->second == "enable";
            }
        }
    }
    m_fbLoginButton->setHidden(plat::DeviceInfo::shared().country() == "CN" || !social);

    plat::NotificationCenter::defaultCenter().addObserver(self,
                                                          kZKLumoraSettingViewControllerShowVirtualKeyboardNotification,
                                                          nullptr, [weak = weakSelf()](const plat::Notification&) {
                                                              if (auto screen = weak.lock()) {
                                                                  screen->receiveShowKBNotification();
                                                              }
                                                          });
}

void ZKLumoraSettingViewController::viewWillAppear(bool animated) {
    ZKBaseViewController::viewWillAppear(animated);
    // Comes first so that the button has a title even when no session gets opened below.
    updateView();
    // An open session is left alone. Any other is replaced by a new one, whose state tells whether
    // a token from an earlier log-in was found.
    if (!FacebookSession::activeSession()->isOpen()) {
        auto session = FacebookSession::create();
        FacebookSession::setActiveSession(session);
        // With a stored token the session can be opened without asking the user. Without one it
        // stays unopened until the button is tapped.
        if (session->state() == FacebookSessionState::CreatedTokenLoaded) {
            session->openWithoutInterface(
                [weak = weakSelf()](FacebookSession&, FacebookSessionState, const plat::Error*) {
                    if (auto screen = weak.lock()) {
                        screen->updateView();
                    }
                });
        }
    }
}

// Finds the key and the picture for the touched area at once, then leaves the rest to a block on
// the main queue. The click therefore sounds right away, even if earlier keys are still waiting.
void ZKLumoraSettingViewController::buttonReceiverViewDidTouchDown(ZKButtonReceiverView& view) {
    plat::media::AudioServicesPlaySystemSound(kKeyClickSound);
    int64_t key = 0;
    std::shared_ptr<const plat::Image> picture;
    if (&view == m_upButtonView.get()) {
        key = kKeyUp, picture = m_upButtonImage;
    } else if (&view == m_downButtonView.get()) {
        key = kKeyDown, picture = m_downButtonImage;
    } else if (&view == m_leftButtonView.get()) {
        key = kKeyLeft, picture = m_leftButtonImage;
    } else if (&view == m_rightButtonView.get()) {
        key = kKeyRight, picture = m_rightButtonImage;
    } else if (&view == m_okButtonView.get()) {
        key = kKeyOK, picture = m_okButtonImage;
    } else {
        // A view that is none of the five areas sends no key and leaves the picture as it is.
        return;
    }
    // Key and picture are captured by value, so each queued press keeps its own, even if another
    // area is touched before the block runs.
    plat::DispatchQueue::main().async([weak = weakSelf(), key, picture] {
        auto screen = weak.lock();
        if (!screen) {
            return;
        }
        screen->m_remoteImageView->setImage(picture);
        screen->sendKey(key);
        // Holds this block for kKeyPause, which spaces out queued keys, while the run loop keeps
        // turning so that the pressed picture can be drawn.
        plat::RunLoop::current().runFor(kKeyPause);
    });
}

void ZKLumoraSettingViewController::buttonReceiverViewDidTouchUp(ZKButtonReceiverView&) {
    // Queued like the press: the main queue runs its blocks in order, so after a quick tap the
    // normal picture comes back only when the pressed one has been shown and its pause is over.
    plat::DispatchQueue::main().async([weak = weakSelf()] {
        if (auto screen = weak.lock()) {
            screen->m_remoteImageView->setImage(screen->m_normalButtonImage);
        }
    });
}

void ZKLumoraSettingViewController::receiveShowKBNotification() {
    // Moves to the main queue so that the keyboard is raised there, whichever thread the
    // notification came on.
    plat::DispatchQueue::main().async([weak = weakSelf()] {
        if (auto screen = weak.lock()) {
            screen->showVirtualKeyboard(true);
        }
    });
}

void ZKLumoraSettingViewController::showVirtualKeyboard(bool show) {
    // The keyboard follows the focus of the hidden field, so giving or taking the focus is all
    // that is needed.
    if (show) {
        m_hiddenTextField->becomeFirstResponder();
    } else {
        m_hiddenTextField->resignFirstResponder();
    }
}

void ZKLumoraSettingViewController::toggleTextfield() {
    plat::media::AudioServicesPlaySystemSound(kKeyClickSound);
    // Asks the field itself instead of keeping a flag, so the toggle stays right when the Return
    // key or the notification has changed the focus.
    showVirtualKeyboard(!m_hiddenTextField->isFirstResponder());
}

void ZKLumoraSettingViewController::backButtonClick() {
    plat::media::AudioServicesPlaySystemSound(kKeyClickSound);
    sendKey(kKeyBack);
}

// Covers the first edit, since the EditingChanged handler refills the field only after a change.
bool ZKLumoraSettingViewController::textFieldShouldBeginEditing(plat::ui::TextField& textField) {
    if (&textField == m_hiddenTextField.get()) {
        // Deletions always find something to delete.
        textField.setText(std::string(kHiddenTextLength, '0'));
    }
    return true;
}

// Turns an edit of the hidden field into a key. Typing "a" sends 97; an empty replacement over a
// range of at least one character is a deletion and sends kVendorKeyDelete. Text that replaces a
// selection counts as typing and sends no deletion, and an empty replacement of an empty range
// sends nothing.
bool ZKLumoraSettingViewController::textField(plat::ui::TextField&, plat::ui::Range range,
                                              const std::string& replacement) {
    if (!replacement.empty()) {
        sendVendorKey(remotePadFirstUtf16Unit(replacement));
    } else if (range.length != 0) {
        sendVendorKey(kVendorKeyDelete);
    }
    // The edit is let through so that the EditingChanged handler runs and fills the field again.
    return true;
}

// The button is marked from the editing callbacks and not from its own tap, so it is also right
// when the notification opens the keyboard or Return closes it.
void ZKLumoraSettingViewController::textFieldDidBeginEditing(plat::ui::TextField& textField) {
    if (&textField == m_hiddenTextField.get()) {
        showTyping(true);
    }
}

void ZKLumoraSettingViewController::textFieldDidEndEditing(plat::ui::TextField& textField) {
    if (&textField == m_hiddenTextField.get()) {
        showTyping(false);
    }
}

void ZKLumoraSettingViewController::showTyping(bool typing) {
    // Selecting switches to the title set for that state in loadView(). The background has no
    // value per state, so it is changed by hand.
    m_keyboardButton->setSelected(typing);
    m_keyboardButton->setBackgroundColor(typing ? kRemotePadTypingColour : kRemotePadButtonColour);
}

bool ZKLumoraSettingViewController::textFieldShouldReturn(plat::ui::TextField& textField) {
    // Giving up the focus ends the editing, which in turn clears the mark on the keyboard button.
    // Returning false keeps the Return key from changing the text.
    textField.resignFirstResponder();
    return false;
}

// Reads the state of the active session afresh each time, so it can be called after any change
// without being told what happened.
void ZKLumoraSettingViewController::updateView() {
    const bool open = FacebookSession::activeSession()->isOpen();
    const bool phone = remotePadOnPhone();
    if (open) {
        m_fbLoginButton->setTitleColor(plat::Color{0.0, 0.478431, 1.0, 1.0}, plat::ui::ControlStateNormal);
        m_fbLoginButton->setTitle(phone ? "Logout Facebook" : "Facebook\n  Log out", plat::ui::ControlStateNormal);
    } else {
        m_fbLoginButton->setTitleColor(plat::Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1}, plat::ui::ControlStateNormal);
        m_fbLoginButton->setTitle(phone ? "Login Facebook" : "Facebook\n   Log in", plat::ui::ControlStateNormal);
    }
}

// One button for both directions: an open session is logged out, anything else starts a log-in.
void ZKLumoraSettingViewController::facebookLogin() {
    auto session = FacebookSession::activeSession();
    if (session->isOpen()) {
        // The token is cleared as well, so the next appearance finds none and doesn't log the user
        // in again.
        session->closeAndClearTokenInformation();
        updateView();
        return;
    }
    // Only a session still in Created is opened as it stands. One in another state, such as closed
    // by an earlier log-out, is replaced first.
    if (session->state() != FacebookSessionState::Created) {
        session = FacebookSession::create();
        FacebookSession::setActiveSession(session);
    }
    // Neither the state nor the error is looked at, because updateView() shows whatever the active
    // session has become.
    session->openWithCompletionHandler([weak = weakSelf()](FacebookSession&, FacebookSessionState, const plat::Error*) {
        if (auto screen = weak.lock()) {
            screen->updateView();
        }
    });
}

void ZKLumoraSettingViewController::dismissCurrentView() {
    auto transmitter = remotePadTransmitter();
    if (!transmitter || m_leaving) {
        return;
    }
    // One leave at a time: a second press while the keys go out sends nothing more. A key that
    // fails keeps the pad open for another try.
    m_leaving = true;
    // The callbacks are handed to the transmitter, so a strong pointer inside them could make it
    // keep itself alive.
    std::weak_ptr<ZKDataTransmitter> weakTransmitter = transmitter;
    const auto weak = weakSelf();
    // Shared by both keys. The flag is cleared on the main queue, where the button handler that
    // reads it runs as well.
    const auto failed = [weak](const std::optional<plat::Error>&) {
        plat::DispatchQueue::main().async([weak] {
            if (auto screen = weak.lock()) {
                screen->m_leaving = false;
            }
        });
    };
    // The second key is sent from the success callback of the first, so the receiver never gets
    // kKeyLeaveDisplay if kKeyLeave has failed.
    transmitter->sendKey(
        kKeyLeave,
        [weak, weakTransmitter, failed] {
            auto transmitter = weakTransmitter.lock();
            if (!transmitter) {
                // A transmitter that went away between the two keys counts as a failure, so Done
                // works again.
                failed(std::nullopt);
                return;
            }
            transmitter->sendKey(
                kKeyLeaveDisplay,
                [weak] {
                    // m_leaving stays set on success, so further presses of Done do nothing while
                    // the pad is closing; viewWillDisappear() clears it.
                    plat::DispatchQueue::main().async([weak] {
                        if (auto screen = weak.lock()) {
                            screen->closeOnceShown();
                        }
                    });
                },
                failed);
        },
        failed);
}

void ZKLumoraSettingViewController::closeOnceShown() {
    // A press while the pad is still coming up closes it as soon as it is up.
    m_closeWhenShown = !m_shown;
    if (m_shown) {
        dismiss();
    }
}

void ZKLumoraSettingViewController::viewDidAppear(bool animated) {
    ZKBaseViewController::viewDidAppear(animated);
    m_shown = true;
    // Reads and clears the request in one step, so it closes this appearance and not a later one.
    if (std::exchange(m_closeWhenShown, false)) {
        // After the presentation has ended.
        plat::DispatchQueue::main().async([weak = weakSelf()] {
            if (auto screen = weak.lock()) {
                screen->dismiss();
            }
        });
    }
}

void ZKLumoraSettingViewController::viewWillDisappear(bool animated) {
    ZKBaseViewController::viewWillDisappear(animated);
    // Both flags are reset so that the next time the pad comes up it waits for viewDidAppear()
    // again and accepts Done.
    m_shown = false;
    m_leaving = false;
}

// Sends and forgets: both callbacks are empty, so a key that fails is neither repeated nor
// reported. dismissCurrentView() calls the transmitter directly because it needs the outcome.
void ZKLumoraSettingViewController::sendKey(int64_t key) {
    if (auto transmitter = remotePadTransmitter()) {
        transmitter->sendKey(
            key, [] {}, [](const std::optional<plat::Error>&) {});
    }
}

// The counterpart for typed characters and deletions, which go out through the transmitter's
// separate vendor key call; the pad and Back use sendKey().
void ZKLumoraSettingViewController::sendVendorKey(int64_t key) {
    if (auto transmitter = remotePadTransmitter()) {
        transmitter->sendVendorKey(
            key, [] {}, [](const std::optional<plat::Error>&) {});
    }
}
