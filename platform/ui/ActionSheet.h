#pragma once
// A sheet of buttons shown from a tab bar, a toolbar, a bar item or a view. Made with titles, the
// destructive button comes first and the cancel button last. A tap on a button sends clicked, then
// will-dismiss and did-dismiss; dismissWithClickedButtonIndex sends only the two dismiss messages.
// It is visible from the next main-queue turn after it is shown.

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::ui {

class ActionSheet;
class BarButtonItem;
class TabBar;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet& /*actionSheet*/, long /*buttonIndex*/) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet& /*actionSheet*/, long /*buttonIndex*/) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet& /*actionSheet*/, long /*buttonIndex*/) {}
};

class ActionSheet : public View {
public:
    static std::shared_ptr<ActionSheet> create(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
                                               const std::optional<std::string>& cancelButtonTitle = {},
                                               const std::optional<std::string>& destructiveButtonTitle = {},
                                               const std::vector<std::string>& otherButtonTitles = {});
    ActionSheet(const std::string& title, std::weak_ptr<ActionSheetDelegate> delegate,
                const std::optional<std::string>& cancelButtonTitle,
                const std::optional<std::string>& destructiveButtonTitle,
                const std::vector<std::string>& otherButtonTitles);
    std::string className() const override { return "UIActionSheet"; }

    const std::string& title() const { return m_title; }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { m_delegate = std::move(delegate); }

    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return static_cast<long>(m_buttonTitles.size()); }
    const std::vector<std::string>& buttonTitles() const { return m_buttonTitles; }
    std::string buttonTitleAtIndex(long buttonIndex) const;
    long cancelButtonIndex() const { return m_cancelButtonIndex; }
    void setCancelButtonIndex(long index) { m_cancelButtonIndex = index; }
    long destructiveButtonIndex() const { return m_destructiveButtonIndex; }

    void showFromTabBar(const std::shared_ptr<TabBar>& tabBar);
    void showInView(const std::shared_ptr<View>& view);
    void showFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated);
    bool isVisible() const { return m_state == State::Visible; }
    // The view it was shown from or in.
    std::shared_ptr<View> shownIn() const { return m_shownIn.lock(); }

    void dismissWithClickedButtonIndex(long buttonIndex, bool animated);
    // A tap on a button of a visible sheet; false when it is not visible or has no such button.
    bool tapButton(long buttonIndex);

    // The sheets shown and not yet dismissed, oldest first.
    static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();
    static void resetForTesting();

private:
    enum class State { Hidden, Showing, Visible };
    void show(const std::shared_ptr<View>& from);

    std::string m_title;
    std::weak_ptr<ActionSheetDelegate> m_delegate;
    std::vector<std::string> m_buttonTitles;
    long m_cancelButtonIndex = -1;
    long m_destructiveButtonIndex = -1;
    State m_state = State::Hidden;
    std::weak_ptr<View> m_shownIn;
};

}  // namespace plat::ui
