/*
 * Shows an alert with buttons and optional text fields and reports to a weakly held delegate what
 * became of it. Showing registers the alert with the application at once and makes it visible one
 * main-queue turn later. Taps, cancelling and direct calls all end in
 * dismissWithClickedButtonIndex, which hides the alert, tells the application and sends the two
 * dismiss messages. A hidden alert ignores dismissal and cancelling, so each showing ends once.
 */
#include "platform/ui/AlertView.h"

#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/Application.h"
#include "platform/ui/Create.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Window.h"

namespace plat::ui {

std::shared_ptr<AlertView> AlertView::create(const std::string& title, const std::string& message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             const std::optional<std::string>& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles) {
    return ui::create<AlertView>(title, message, std::move(delegate), cancelButtonTitle, otherButtonTitles);
}

AlertView::AlertView(const std::string& title, const std::string& message, std::weak_ptr<AlertViewDelegate> delegate,
                     const std::optional<std::string>& cancelButtonTitle,
                     const std::vector<std::string>& otherButtonTitles)
    : m_title(title), m_message(message), m_delegate(std::move(delegate)) {
    // The cancel button comes first here: cancel "No" with others "Yes" and "Later" gives the
    // indexes 0, 1 and 2.
    if (cancelButtonTitle) {
        m_cancelButtonIndex = 0;
        m_buttonTitles.push_back(*cancelButtonTitle);
    }
    m_buttonTitles.insert(m_buttonTitles.end(), otherButtonTitles.begin(), otherButtonTitles.end());
}

long AlertView::addButtonWithTitle(const std::string& title) {
    requireMainThread("AlertView::addButtonWithTitle");
    m_buttonTitles.push_back(title);
    return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(long buttonIndex) const {
    // The range check lets callers pass -1 or a stale index and get an empty title.
    return buttonIndex >= 0 && buttonIndex < numberOfButtons() ? m_buttonTitles[buttonIndex] : std::string();
}

long AlertView::firstOtherButtonIndex() const {
    // The other buttons start at 1 when the cancel button is at 0, and otherwise at 0. With a
    // cancel button alone, 1 is not below the count of 1, so the answer is -1.
    long first = m_cancelButtonIndex == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
    requireMainThread("AlertView::setAlertViewStyle");
    m_style = style;
    // Setting a style, even the same one again, throws away the earlier fields and whatever was
    // typed in them.
    m_textFields.clear();
    auto field = [](const std::string& placeholder, bool secure) {
        auto made = TextField::create(Rect(0, 0, 260, 30));
        made->setPlaceholder(placeholder);
        made->setSecureTextEntry(secure);
        return made;
    };
    switch (style) {
        case AlertViewStyle::Default:
            break;
        case AlertViewStyle::SecureTextInput:
            m_textFields.push_back(field("", true));
            break;
        case AlertViewStyle::PlainTextInput:
            m_textFields.push_back(field("", false));
            break;
        case AlertViewStyle::LoginAndPasswordInput:
            // The order is what callers rely on with textFieldAtIndex: 0 is the login and 1 the
            // password.
            m_textFields.push_back(field(localized("Login"), false));
            m_textFields.push_back(field(localized("Password"), true));
            break;
    }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(long textFieldIndex) const {
    // The element access below does no checking of its own. With the default style there are no
    // fields, so every index fails this assertion.
    ZK_ASSERT(
        textFieldIndex >= 0 && textFieldIndex < static_cast<long>(m_textFields.size()),
        "textFieldIndex (" + std::to_string(textFieldIndex) + ") is outside of the bounds of the array of text fields");
    return m_textFields[textFieldIndex];
}

void AlertView::cancel() {
    requireMainThread("AlertView::cancel");
    if (m_state == State::Hidden) {
        return;
    }
    auto self = shared_from_this();
    auto delegate = m_delegate.lock();
    // A delegate that handles cancelling gets alertViewCancel in place of the clicked message. For
    // others, cancelling is the same as a tap on the cancel button.
    if (delegate && delegate->respondsToAlertViewCancel()) {
        delegate->alertViewCancel(*this);
        dismissWithClickedButtonIndex(m_cancelButtonIndex, false);
    } else if (!tapButton(m_cancelButtonIndex)) {
        // The tap is refused while the alert is still coming or when it has no cancel button. It
        // is then dismissed without a clicked message, so cancelling still takes it away.
        dismissWithClickedButtonIndex(m_cancelButtonIndex, false);
    }
}

void AlertView::show() {
    requireMainThread("AlertView::show");
    if (m_state != State::Hidden) {
        return;
    }
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    // The state changes before the application is told, so a further call to show made from there
    // returns early.
    m_state = State::Showing;
    Application::shared().alertWillShow(self);
    // The block keeps the alert alive and checks the state again: an alert dismissed before this
    // turn stays hidden and its field does not take the typing.
    DispatchQueue::main().async([self] {
        if (self->m_state == State::Showing) {
            self->m_state = State::Visible;
            // Typing goes to the first field at once.
            if (!self->m_textFields.empty()) {
                self->m_textFields.front()->becomeFirstResponder();
            }
            // The window may have drawn while the alert was still coming.
            if (auto window = Application::shared().keyWindow()) {
                window->setNeedsRender();
            }
        }
    });
}

void AlertView::dismissWithClickedButtonIndex(long buttonIndex, bool /*animated*/) {
    requireMainThread("AlertView::dismissWithClickedButtonIndex");
    if (m_state == State::Hidden) {
        return;
    }
    auto self = shared_from_this();  // the delegate may drop its last reference
    // Held for the whole dismissal, so will-dismiss and did-dismiss reach the same delegate even
    // if it is replaced or let go in between.
    auto delegate = m_delegate.lock();
    if (delegate) {
        delegate->alertViewWillDismissWithButtonIndex(*this, buttonIndex);
    }
    // Set after will-dismiss and before did-dismiss, so from the second message on the alert can
    // be shown again.
    m_state = State::Hidden;
    // The fields give up typing but stay in the alert, so the delegate can still reach them in
    // did-dismiss.
    for (const auto& field : m_textFields) {
        field->resignFirstResponder();
    }
    Application::shared().alertDidHide(*this);
    if (delegate) {
        delegate->alertViewDidDismissWithButtonIndex(*this, buttonIndex);
    }
}

bool AlertView::tapButton(long buttonIndex) {
    requireMainThread("AlertView::tapButton");
    // An alert takes taps only once its main-queue turn has come; before that the answer is false
    // and nothing is sent.
    if (m_state != State::Visible || buttonIndex < 0 || buttonIndex >= numberOfButtons()) {
        return false;
    }
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock()) {
        delegate->alertViewClickedButtonAtIndex(*this, buttonIndex);
    }
    // Returns at once if the delegate dismissed the alert during the clicked message, and the tap
    // still counts as done.
    dismissWithClickedButtonIndex(buttonIndex, true);
    return true;
}

}  // namespace plat::ui
