#pragma once
// A modal message with buttons. The cancel button, when there is one, has index 0 and the other
// buttons follow in order. show() returns at once; the alert becomes visible on the next
// main-queue turn and stays visible, held by the application, until a button is tapped or it is
// dismissed by code. Its texts are shown as given: callers localise them. A style with text input
// gives it text fields (plain or secure: one; login and password: two); the first takes the typing
// as the alert becomes visible, and none keeps it once the alert is gone. cancel() is how the system
// cancels a shown alert: the delegate's alertViewCancel when it has one, else a tap on the cancel
// button. An alert shown over a view (a page's dialog over its web view) holds that view only: it is
// centred on it, and the rest of the window takes touches and keys meanwhile.

#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::ui {

enum class AlertViewStyle {
    Default = 0,
    SecureTextInput = 1,
    PlainTextInput = 2,
    LoginAndPasswordInput = 3,
};

class AlertView : public View {
public:
    static std::shared_ptr<AlertView> create(const std::string& title, const std::string& message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             const std::optional<std::string>& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles = {});

    AlertView(const std::string& title, const std::string& message, std::weak_ptr<AlertViewDelegate> delegate,
              const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles);

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title) { m_title = title; }
    const std::string& message() const { return m_message; }
    void setMessage(const std::string& message) { m_message = message; }
    std::shared_ptr<AlertViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Returns the new button's index.
    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return static_cast<long>(m_buttonTitles.size()); }
    // Empty for an index that names no button.
    std::string buttonTitleAtIndex(long buttonIndex) const;
    const std::vector<std::string>& buttonTitles() const { return m_buttonTitles; }
    // -1 when there is none.
    long cancelButtonIndex() const { return m_cancelButtonIndex; }
    long firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return m_style; }
    void setAlertViewStyle(AlertViewStyle style);
    // Index 0 is the text field (or the login), 1 the password; any other index is a programming
    // error.
    std::shared_ptr<TextField> textFieldAtIndex(long textFieldIndex) const;

    // The view the alert holds, null (the default) for the whole window.
    std::shared_ptr<View> shownOver() const { return m_shownOver.lock(); }
    void setShownOver(std::weak_ptr<View> view) { m_shownOver = std::move(view); }

    void show();
    void cancel();
    bool isVisible() const { return m_state == State::Visible; }
    // Closes a shown alert as if button `buttonIndex` had closed it, without clicked; nothing for
    // an alert that is not shown.
    void dismissWithClickedButtonIndex(long buttonIndex, bool animated);
    // What a tap on a button of a shown alert does: clicked, then the dismissal. False when the
    // alert is not shown or has no such button.
    bool tapButton(long buttonIndex);

private:
    friend class Application;
    enum class State { Hidden, Showing, Visible };

    std::string m_title;
    std::string m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    std::vector<std::string> m_buttonTitles;
    long m_cancelButtonIndex = -1;
    State m_state = State::Hidden;
    AlertViewStyle m_style = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> m_textFields;
    std::weak_ptr<View> m_shownOver;
};

}  // namespace plat::ui
