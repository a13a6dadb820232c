#pragma once
// Tabs of controllers. The controller's view has exactly two subviews: the content view, which
// shows the selected controller's view, and the tab bar along the bottom. With more than five
// controllers the bar shows the first four and "More", whose navigation controller lists the rest
// and pushes the one chosen. Switching tabs on screen moves the appearance like a push does.

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace plat::ui {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(TabBarController& /*tabBarController*/,
                                                            const std::shared_ptr<ViewController>& /*controller*/) {
        return true;
    }
    virtual void tabBarControllerDidSelectViewController(TabBarController& /*tabBarController*/,
                                                         const std::shared_ptr<ViewController>& /*controller*/) {}
};

// The root of the More navigation controller: the controllers beyond the fourth tab.
class MoreListController : public ViewController {
public:
    const Controllers& viewControllers() const { return m_controllers; }
    void setViewControllers(Controllers controllers) { m_controllers = std::move(controllers); }
    // Pushes the controller at `index` of the list.
    void select(long index);

private:
    Controllers m_controllers;
};

class TabBarController : public ViewController {
public:
    static constexpr long kMaxTabs = 5;

    static std::shared_ptr<TabBarController> create();

    TabBarController();
    void loadView() override;

    // Every controller given, in order (those under More included).
    const Controllers& viewControllers() const { return m_controllers; }
    void setViewControllers(Controllers controllers, bool animated = false);
    // The controllers that own a tab: at most five, the last being the More navigation controller
    // when there are more than five.
    Controllers tabControllers() const;
    const std::shared_ptr<NavigationController>& moreNavigationController() const { return m_more; }

    long selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(long index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

    const std::shared_ptr<TabBar>& tabBar() const { return m_tabBar; }
    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { m_delegate = std::move(delegate); }

protected:
    Controllers appearingChildren() const override;

private:
    void select(long index, bool fromBar);
    void show(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to);
    void updateBar();

    Controllers m_controllers;
    std::shared_ptr<NavigationController> m_more;
    std::shared_ptr<MoreListController> m_moreList;
    long m_selectedIndex = -1;
    std::shared_ptr<TabBar> m_tabBar;
    std::shared_ptr<View> m_contentView;
    std::weak_ptr<TabBarControllerDelegate> m_delegate;
};

}  // namespace plat::ui
