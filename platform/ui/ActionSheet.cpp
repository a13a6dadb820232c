/*
 * Takes a sheet from hidden through showing to visible and back, and reports taps and dismissals
 * to a weakly held delegate. The ways of showing it all end in show, which puts the sheet in a
 * process-wide list and makes it visible one main-queue turn later. A tap sends the clicked
 * message and then goes through the ordinary dismissal, which takes the sheet off the list.
 * Showing, tapping and dismissing belong on the main thread.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/core/DispatchQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Create.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace plat::ui {

namespace {

// The list owns its sheets, so a shown sheet lives on when the caller drops its reference. The
// vector is never deleted and so outlasts the destruction of other statics at exit.
std::vector<std::shared_ptr<ActionSheet>>& shown() {
    static auto* sheets = new std::vector<std::shared_ptr<ActionSheet>>();
    return *sheets;
}

// The sheets are drawn over the key window.
void markKeyWindow() {
    if (auto window = Application::shared().keyWindow()) {
        window->setNeedsRender();
    }
}

}  // namespace

std::shared_ptr<ActionSheet> ActionSheet::create(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
                                                 const std::optional<std::string>& cancelButtonTitle,
                                                 const std::optional<std::string>& destructiveButtonTitle,
                                                 const std::vector<std::string>& otherButtonTitles) {
    return ui::create<ActionSheet>(title, std::move(delegate), cancelButtonTitle, destructiveButtonTitle,
                                   otherButtonTitles);
}

ActionSheet::ActionSheet(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
                         const std::optional<std::string>& cancelButtonTitle,
                         const std::optional<std::string>& destructiveButtonTitle,
                         const std::vector<std::string>& otherButtonTitles)
    : m_title(title), m_delegate(std::move(delegate)) {
    if (destructiveButtonTitle) {
        m_destructiveButtonIndex = 0;
        m_buttonTitles.push_back(*destructiveButtonTitle);
    }
    m_buttonTitles.insert(m_buttonTitles.end(), otherButtonTitles.begin(), otherButtonTitles.end());
    if (cancelButtonTitle) {
        // Taken before the push, the count is the index the cancel button is about to get. With
        // destructive "Delete", others "Copy" and "Move" and cancel "Cancel", the indexes are 0,
        // 1, 2 and 3.
        m_cancelButtonIndex = numberOfButtons();
        m_buttonTitles.push_back(*cancelButtonTitle);
    }
}

long ActionSheet::addButtonWithTitle(const std::string& title) {
    requireMainThread("ActionSheet::addButtonWithTitle");
    // A button added later lands after the cancel button, whose index does not move.
    m_buttonTitles.push_back(title);
    return numberOfButtons() - 1;
}

std::string ActionSheet::buttonTitleAtIndex(long buttonIndex) const {
    // An index outside the list, such as the -1 of an absent cancel button, gives an empty title.
    return buttonIndex >= 0 && buttonIndex < numberOfButtons() ? m_buttonTitles[buttonIndex] : std::string();
}

void ActionSheet::showFromTabBar(const std::shared_ptr<TabBar>& tabBar) {
    show(tabBar);
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
    show(view);
}

void ActionSheet::showFromBarButtonItem(const std::shared_ptr<BarButtonItem>&, bool) {
    // The item itself is not used; the sheet counts as shown in the key window.
    show(Application::shared().keyWindow());
}

void ActionSheet::show(const std::shared_ptr<View>& from) {
    requireMainThread("ActionSheet::show");
    if (m_state != State::Hidden) {
        return;
    }
    auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    m_shownIn = from;
    m_state = State::Showing;
    shown().push_back(self);
    // The block holds the sheet and checks its state again, because it may have been dismissed
    // before this turn. If it was dismissed and shown again in between, the first block makes it
    // visible and the second does nothing.
    DispatchQueue::main().async([self] {
        if (self->m_state == State::Showing) {
            self->m_state = State::Visible;
            markKeyWindow();
        }
    });
}

void ActionSheet::dismissWithClickedButtonIndex(long buttonIndex, bool) {
    requireMainThread("ActionSheet::dismissWithClickedButtonIndex");
    if (m_state == State::Hidden) {
        return;
    }
    auto self = shared_from_this();  // the delegate may drop its last reference
    // Locked once for both messages, so the same delegate gets will-dismiss and did-dismiss even
    // if it is replaced or released in between.
    auto delegate = m_delegate.lock();
    if (delegate) {
        delegate->actionSheetWillDismissWithButtonIndex(*this, buttonIndex);
    }
    // The sheet is hidden and off the list before did-dismiss is sent, so the delegate can show it
    // again from there.
    m_state = State::Hidden;
    std::erase_if(shown(), [this](const auto& sheet) { return sheet.get() == this; });
    markKeyWindow();
    if (delegate) {
        delegate->actionSheetDidDismissWithButtonIndex(*this, buttonIndex);
    }
}

bool ActionSheet::tapButton(long buttonIndex) {
    requireMainThread("ActionSheet::tapButton");
    // A sheet that is still on its way in refuses taps too.
    if (m_state != State::Visible || buttonIndex < 0 || buttonIndex >= numberOfButtons()) {
        return false;
    }
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock()) {
        delegate->actionSheetClickedButtonAtIndex(*this, buttonIndex);
    }
    // Does nothing if the delegate already dismissed the sheet while handling the click, so the
    // dismiss messages are not sent twice.
    dismissWithClickedButtonIndex(buttonIndex, true);
    return true;
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() {
    std::vector<std::shared_ptr<ActionSheet>> visible;
    // The list also holds sheets still waiting for their turn, and these are left out.
    std::copy_if(shown().begin(), shown().end(), std::back_inserter(visible),
                 [](const auto& sheet) { return sheet->isVisible(); });
    return visible;
}

void ActionSheet::resetForTesting() {
    for (const auto& sheet : shown()) {
        // The delegates hear nothing of this. A block still queued by show finds its sheet hidden
        // and leaves it so.
        sheet->m_state = State::Hidden;
    }
    shown().clear();
}

}  // namespace plat::ui
