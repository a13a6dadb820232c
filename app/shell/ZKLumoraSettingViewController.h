#pragma once
// The remote pad: the computer drives the receiver's own menus with a five-way pad and a back
// key, types into it through a hidden text field (each typed character goes out as its first
// UTF-16 code unit, BackSpace and Delete as -1, one vendor key per key pressed: the field keeps its
// caret at the end of its text and is filled again after each change; the Keyboard button shows
// while typing goes to the TV),
// offers the social-network login and shows the app's version.
// Leaving (the Done item, usable from the moment the pad shows) sends keys 100 and 101 and closes
// the pad as soon as both went out; a failed key 100 keeps it open for another try.

#include "app/shell/ZKBaseViewController.h"
#include "app/shell/ZKButtonReceiverView.h"
#include "app/shell/ZKRemotePadScreen.h"
#include "app/shell/ZKRemotePadTextField.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextFieldDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

class ZKLumoraSettingViewController : public ZKBaseViewController,
                                      public ZKRemotePadScreen,
                                      public ZKButtonReceiverViewDelegate,
                                      public plat::ui::TextFieldDelegate {
public:
    inline static const std::string kStoryboardName = "ZKLumoraSettingViewController";
    static constexpr uint32_t kKeyClickSound = 4095;
    static constexpr int64_t kKeyUp = 10, kKeyDown = 11, kKeyLeft = 12, kKeyRight = 13, kKeyOK = 14, kKeyBack = 15;
    static constexpr int64_t kKeyLeave = 100, kKeyLeaveDisplay = 101;
    static constexpr int64_t kVendorKeyDelete = -1;
    static constexpr size_t kHiddenTextLength = 1056;
    static constexpr double kKeyPause = 0.1;

    // Registers the pad's storyboard once: a navigation controller with the pad at its root.
    static void registerStoryboard();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool respondsToButtonReceiverViewDidTouchDown() const override { return true; }
    void buttonReceiverViewDidTouchDown(ZKButtonReceiverView& view) override;
    bool respondsToButtonReceiverViewDidTouchUp() const override { return true; }
    void buttonReceiverViewDidTouchUp(ZKButtonReceiverView& view) override;

    void receiveShowKBNotification();
    void showVirtualKeyboard(bool show);
    void toggleTextfield();
    void backButtonClick();
    void facebookLogin();
    void dismissCurrentView();
    void updateView();

    bool textFieldShouldBeginEditing(plat::ui::TextField& textField) override;
    bool textField(plat::ui::TextField& textField, plat::ui::Range range, const std::string& replacement) override;
    bool textFieldShouldReturn(plat::ui::TextField& textField) override;
    void textFieldDidBeginEditing(plat::ui::TextField& textField) override;
    void textFieldDidEndEditing(plat::ui::TextField& textField) override;

    const std::shared_ptr<plat::ui::ImageView>& remoteImageView() const { return m_remoteImageView; }
    const std::shared_ptr<ZKButtonReceiverView>& upButtonView() const { return m_upButtonView; }
    const std::shared_ptr<ZKButtonReceiverView>& downButtonView() const { return m_downButtonView; }
    const std::shared_ptr<ZKButtonReceiverView>& leftButtonView() const { return m_leftButtonView; }
    const std::shared_ptr<ZKButtonReceiverView>& rightButtonView() const { return m_rightButtonView; }
    const std::shared_ptr<ZKButtonReceiverView>& okButtonView() const { return m_okButtonView; }
    const std::shared_ptr<plat::ui::Button>& backButton() const { return m_backButton; }
    const std::shared_ptr<plat::ui::Button>& keyboardButton() const { return m_keyboardButton; }
    const std::shared_ptr<ZKRemotePadTextField>& hiddenTextField() const { return m_hiddenTextField; }
    const std::shared_ptr<plat::ui::Label>& versionLabel() const { return m_versionLabel; }
    const std::shared_ptr<plat::ui::Button>& fbLoginButton() const { return m_fbLoginButton; }
    const std::shared_ptr<plat::ui::BarButtonItem>& dismissBarButton() const { return m_dismissBarButton; }

private:
    std::weak_ptr<ZKLumoraSettingViewController> weakSelf();
    void sendKey(int64_t key);
    void sendVendorKey(int64_t key);
    // The Keyboard button selected (titled "Typing to TV") while typing goes to the receiver.
    void showTyping(bool typing);
    void closeOnceShown();

    std::shared_ptr<const plat::Image> m_upButtonImage, m_leftButtonImage, m_downButtonImage, m_rightButtonImage,
        m_okButtonImage, m_normalButtonImage;
    std::shared_ptr<plat::ui::ImageView> m_remoteImageView;
    std::shared_ptr<ZKButtonReceiverView> m_upButtonView, m_downButtonView, m_leftButtonView, m_rightButtonView,
        m_okButtonView;
    std::shared_ptr<plat::ui::Button> m_backButton;
    std::shared_ptr<plat::ui::Button> m_keyboardButton;
    std::shared_ptr<ZKRemotePadTextField> m_hiddenTextField;
    std::shared_ptr<plat::ui::Label> m_versionLabel;
    std::shared_ptr<plat::ui::Button> m_fbLoginButton;
    std::shared_ptr<plat::ui::BarButtonItem> m_dismissBarButton;
    bool m_leaving = false;  // keys 100 and 101 on their way
    bool m_shown = false;    // between did-appear and will-disappear
    bool m_closeWhenShown = false;
};
