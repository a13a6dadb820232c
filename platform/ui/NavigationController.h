#pragma once
// A stack of controllers, the top one shown under a navigation bar and over a toolbar (hidden by
// default) that shows the top controller's toolbar items. Pushing and popping on screen move the
// appearance from the old top to the new one: the old top's will-callback, the new one's, then
// after the transition (0.3 s of clock time when animated, else the next main-queue turn) the new
// one's did-callback and the old one's. Off screen the stack just changes. The top controller's
// view fills the controller's view, or, on the edges its edgesForExtendedLayout leaves out, stops
// at the navigation bar and the toolbar while they show. It has that frame before its viewDidLoad,
// and a bar shown or hidden during viewDidLoad resizes it then, not after.

#include "platform/ui/NavigationBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace plat::ui {

class NavigationController : public ViewController {
public:
    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> rootViewController = {});

    NavigationController();
    void init() override;
    void loadView() override;

    const Controllers& viewControllers() const { return childViewControllers(); }
    void setViewControllers(const Controllers& controllers, bool animated = false);
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Null when only the root is left.
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    // The controllers popped, bottom first.
    Controllers popToRootViewControllerAnimated(bool animated);
    Controllers popToViewController(const std::shared_ptr<ViewController>& controller, bool animated);

    std::shared_ptr<ViewController> topViewController() const;
    // The top controller, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    const std::shared_ptr<NavigationBar>& navigationBar() const { return m_navigationBar; }
    bool isNavigationBarHidden() const { return m_navigationBar->isHidden(); }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    const std::shared_ptr<Toolbar>& toolbar() const { return m_toolbar; }
    bool isToolbarHidden() const { return m_toolbar->isHidden(); }
    void setToolbarHidden(bool hidden, bool animated = false);

protected:
    Controllers appearingChildren() const override;
    std::optional<Rect> childViewFrame(const ViewController& child) override;

private:
    // Shows `to` in place of `from` (either may be null).
    void replaceTop(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                    bool animated);
    void updateBars();
    void layoutBars();
    // The top controller's view fills this one's between the bars its edges leave out, and follows
    // its size.
    void fitTopView(const ViewController& top, View& topView);
    Rect contentFrame(const ViewController& top);
    void layoutTop();

    std::shared_ptr<NavigationBar> m_navigationBar;
    std::shared_ptr<Toolbar> m_toolbar;
    std::shared_ptr<ViewController> m_initialRoot;
};

}  // namespace plat::ui
