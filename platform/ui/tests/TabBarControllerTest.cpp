/*
 * Checks how a tab bar controller spreads its controllers over the tabs and how appearance moves
 * between them. Each test builds recording controllers, hands them over with setViewControllers
 * and puts the tab controller on screen with showRoot; taps then come through the driver. The
 * callbacks land in a shared record of lines, which after(seconds) returns once the clock has
 * moved on.
 */
#include "platform/ui/TabBarController.h"
#include "platform/ui/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using plat::ui::NavigationController;
using plat::ui::TabBarController;
using plat::ui::ViewController;
using Controllers = std::vector<std::shared_ptr<ViewController>>;

using TabBarControllerTest = ScreenFixture;

TEST_F(TabBarControllerTest, SevenControllersGiveFourTabsAndMore) {
    Controllers seven;
    for (int i = 0; i < 7; ++i) {
        seven.push_back(controller("T" + std::to_string(i)));
        seven.back()->setTitle("Tab " + std::to_string(i));
    }
    auto tabs = TabBarController::create();
    tabs->setViewControllers(seven);
    showRoot(tabs);

    auto more = tabs->moreNavigationController();
    ASSERT_TRUE(more);
    // Seven controllers exceed the bar, so the first four keep a tab and the fifth place goes to
    // the More controller, whose list holds the remaining three.
    EXPECT_EQ(tabs->tabControllers(), (Controllers{seven[0], seven[1], seven[2], seven[3], more}));
    EXPECT_EQ(tabs->tabBar()->itemTitles(), (std::vector<std::string>{"Tab 0", "Tab 1", "Tab 2", "Tab 3", "More"}));
    auto list = std::dynamic_pointer_cast<plat::ui::MoreListController>(more->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->viewControllers(), (Controllers{seven[4], seven[5], seven[6]}));
    // The tab bar and the content view are the two subviews of the controller's view.
    EXPECT_EQ(tabs->view()->subviews(),
              (std::vector<std::shared_ptr<plat::ui::View>>{tabs->contentView(), tabs->tabBar()}));

    driver.tapTab(tabs, 4);
    EXPECT_EQ(after(0), (Lines{"T0 viewWillDisappear", "T0 viewDidDisappear"}));
    EXPECT_EQ(tabs->selectedViewController(), more);
    // Row 1 of the list [4, 5, 6] is controller 5, which is pushed onto the More controller's
    // stack.
    list->select(1);
    after(0.3);
    EXPECT_EQ(more->topViewController(), seven[5]);
    EXPECT_TRUE(seven[5]->isAppeared());
    EXPECT_EQ(seven[5]->navigationController(), more);
    EXPECT_EQ(seven[5]->tabBarController(), tabs);

    // The selection stood at index 4, the More tab. With two tabs left it falls back to the last
    // one, index 1.
    tabs->setViewControllers({seven[0], seven[1]});
    EXPECT_EQ(tabs->tabControllers(), (Controllers{seven[0], seven[1]}));
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

TEST_F(TabBarControllerTest, SwitchingTabsMovesTheAppearance) {
    auto a = controller("A");
    auto b = controller("B");
    auto tabs = TabBarController::create();
    tabs->setViewControllers({a, b});
    showRoot(tabs);
    EXPECT_TRUE(a->isAppeared());
    // A tab that was never selected has not loaded its view, so loading appears in the record only
    // after the tap.
    EXPECT_FALSE(b->isViewLoaded());

    driver.tapTab(tabs, 1);
    EXPECT_EQ(after(0), (Lines{"A viewWillDisappear", "B viewDidLoad", "B viewWillAppear", "B viewDidAppear",
                               "A viewDidDisappear"}));
    EXPECT_EQ(b->view()->superview(), tabs->contentView());
    EXPECT_EQ(tabs->tabBar()->selectedIndex(), 1);
}

}  // namespace
