#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Create.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using plat::ui::BarButtonItem;
using plat::ui::ModalPresentationStyle;
using plat::ui::NavigationController;
using plat::ui::Rect;
using plat::ui::ViewController;
using plat::ui::Window;

// Notes the size its view has while it loads.
class SizeAtLoad : public ViewController {
public:
    void viewDidLoad() override { sizeAtLoad = view()->bounds().size; }
    plat::ui::Size sizeAtLoad;
};

// A view that notes each size it is given, and whether its controller's viewDidLoad had ended.
class SizeLog : public plat::ui::View {
public:
    using View::View;
    std::vector<std::pair<plat::ui::Size, bool>> sizes;
    bool loaded = false;

protected:
    void boundsSizeDidChange(const plat::ui::Size& old) override {
        View::boundsSizeDidChange(old);
        sizes.emplace_back(bounds().size, loaded);
    }
};

// Lies between the bars, and shows its toolbar as it loads (setting its edges then, or before).
class ShowsToolbarAtLoad : public ViewController {
public:
    explicit ShowsToolbarAtLoad(bool edgesAtLoad) : m_edgesAtLoad(edgesAtLoad) {}
    void init() override {
        ViewController::init();
        if (!m_edgesAtLoad) {
            setEdgesForExtendedLayout(plat::ui::RectEdgeNone);
        }
    }
    void loadView() override {
        ViewController::loadView();
        log = plat::ui::create<SizeLog>(view()->frame());
        setView(log);
    }
    void viewDidLoad() override {
        if (m_edgesAtLoad) {
            setEdgesForExtendedLayout(plat::ui::RectEdgeNone);
        }
        setToolbarItems({BarButtonItem::withTitle("Go", plat::ui::BarButtonItemStyle::Plain, nullptr)});
        navigationController()->setToolbarHidden(false);
        log->loaded = true;
    }
    std::shared_ptr<SizeLog> log;

private:
    bool m_edgesAtLoad;
};

class NavigationControllerTest : public ScreenFixture {
protected:
    void SetUp() override { plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad); }
};

// A navigation controller presented full screen, a push on it, a form sheet from its top, and one
// dismissal from the first presenter closing both.
TEST_F(NavigationControllerTest, PresentPushSheetAndDismissTheChainInUIKitOrder) {
    auto p = controller("P");
    auto a = controller("A");
    auto b = controller("B");
    auto c = controller("C");
    auto n = NavigationController::create(a);
    showRoot(p);
    int presentedN = 0, presentedC = 0, dismissed = 0;

    p->presentViewController(n, true, done("present N", presentedN));
    EXPECT_EQ(std::exchange(lines, {}), (Lines{"A viewDidLoad", "P viewWillDisappear", "A viewWillAppear"}));
    EXPECT_EQ(after(0.29), Lines{});
    EXPECT_EQ(after(0.01), (Lines{"A viewDidAppear", "P viewDidDisappear", "present N done"}));

    n->pushViewController(b, true);
    EXPECT_EQ(after(0.29), (Lines{"B viewDidLoad", "A viewWillDisappear", "B viewWillAppear"}));
    EXPECT_EQ(after(0.01), (Lines{"B viewDidAppear", "A viewDidDisappear"}));
    EXPECT_EQ(b->navigationController(), n);

    c->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    b->presentViewController(c, true, done("present C", presentedC));
    EXPECT_EQ(after(0.29), (Lines{"C viewDidLoad", "C viewWillAppear"}));  // B stays on screen under the sheet
    EXPECT_EQ(after(0.01), (Lines{"C viewDidAppear", "present C done"}));
    EXPECT_EQ(c->presentingViewController(), n);
    EXPECT_EQ(b->presentedViewController(), c);
    EXPECT_EQ(c->view()->frame(), Rect(242, 74, 540, 620));
    EXPECT_EQ(driver.presentedStack(), (std::vector<std::shared_ptr<ViewController>>{p, n, c}));

    p->dismissViewControllerAnimated(true, done("dismiss", dismissed));
    EXPECT_EQ(after(0.29), (Lines{"C viewWillDisappear", "B viewWillDisappear", "P viewWillAppear"}));
    EXPECT_EQ(after(0.01), (Lines{"P viewDidAppear", "C viewDidDisappear", "B viewDidDisappear", "dismiss done"}));

    after(5);
    EXPECT_EQ(presentedN + presentedC + dismissed, 3);
    EXPECT_EQ(driver.presentedStack(), std::vector<std::shared_ptr<ViewController>>{p});
    EXPECT_EQ(window->subviews(), std::vector<std::shared_ptr<plat::ui::View>>{p->view()});
    EXPECT_EQ(n->presentingViewController(), nullptr);
}

TEST_F(NavigationControllerTest, SecondPresentationInOneTurnIsRefusedAndAFreshOneWorksAfterDismissal) {
    auto p = controller("P");
    auto first = controller("first");
    auto second = controller("second");
    showRoot(p);
    plat::LogCapture log;
    int runs = 0;

    p->presentViewController(first, true, done("first", runs));
    p->presentViewController(second, true, done("second", runs));
    after(1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(driver.topController(), first);
    EXPECT_EQ(log.lines().size(), 1u);

    first->dismissViewControllerAnimated(true);
    EXPECT_EQ(after(0.3),
              (Lines{"first viewWillDisappear", "P viewWillAppear", "P viewDidAppear", "first viewDidDisappear"}));
    p->presentViewController(second, false, done("second", runs));
    after(0);
    EXPECT_EQ(driver.topController(), second);
    EXPECT_EQ(runs, 2);
}

TEST_F(NavigationControllerTest, PushPopAndBarsFollowTheTopController) {
    auto a = controller("A");
    auto b = controller("B");
    auto c = controller("C");
    auto nav = NavigationController::create(a);
    showRoot(nav);
    auto save = BarButtonItem::withTitle("Save", plat::ui::BarButtonItemStyle::Plain, {});
    int saves = 0;
    auto right = BarButtonItem::withTitle("Edit", plat::ui::BarButtonItemStyle::Plain, [&](auto&) { ++saves; });
    c->navigationItem().setRightBarButtonItem(right);
    c->setToolbarItems({save});

    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    after(0);
    EXPECT_EQ(driver.navigationStack(nav), (std::vector<std::shared_ptr<ViewController>>{a, b, c}));
    EXPECT_EQ(nav->topViewController(), c);
    EXPECT_EQ(nav->toolbar()->items(), std::vector<std::shared_ptr<BarButtonItem>>{save});
    EXPECT_EQ(nav->view()->subviews().front(), c->view());  // only the top's view, under the bars
    EXPECT_FALSE(b->view()->superview());

    driver.tapNavigationItem(nav, right);
    EXPECT_EQ(saves, 1);
    driver.tapNavigationItem(nav);  // the back button
    EXPECT_EQ(after(0.3), (Lines{"C viewWillDisappear", "B viewWillAppear", "B viewDidAppear", "C viewDidDisappear"}));
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(c->parentViewController(), nullptr);
    EXPECT_TRUE(nav->toolbar()->items().empty());

    b->navigationItem().setHidesBackButton(true);
    EXPECT_FALSE(nav->navigationBar()->showsBackButton());
    EXPECT_EQ(nav->popToRootViewControllerAnimated(false), std::vector<std::shared_ptr<ViewController>>{b});
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays
    after(0);
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_TRUE(a->isAppeared());
    EXPECT_FALSE(b->isAppeared());

    nav->setNavigationBarHidden(true);
    EXPECT_TRUE(nav->isNavigationBarHidden());
}

// A top controller that leaves edges out of its extended layout lies between the bars that show;
// it follows the bars as they hide and show, and a pushed one is laid out the same way.
TEST_F(NavigationControllerTest, TheTopViewStopsAtTheBarsItsEdgesLeaveOut) {
    struct Case {
        const char* name;
        unsigned edges;
        bool barHidden;
        bool toolbarShown;
        Rect frame;
    };
    const double bar = plat::ui::NavigationBar::kHeight;
    const Case cases[] = {
        {"extended under both", plat::ui::RectEdgeAll, false, true, Rect(0, 0, 1024, 768)},
        {"between the bars", plat::ui::RectEdgeNone, false, true, Rect(0, bar, 1024, 768 - 2 * bar)},
        {"no toolbar", plat::ui::RectEdgeNone, false, false, Rect(0, bar, 1024, 768 - bar)},
        {"bar hidden", plat::ui::RectEdgeNone, true, false, Rect(0, 0, 1024, 768)},
        {"under the top only", plat::ui::RectEdgeTop, false, true, Rect(0, 0, 1024, 768 - bar)},
    };
    for (const auto& c : cases) {
        auto root = controller("root");
        root->setEdgesForExtendedLayout(c.edges);
        auto nav = NavigationController::create(root);
        showRoot(nav);
        nav->setNavigationBarHidden(c.barHidden);
        nav->setToolbarHidden(!c.toolbarShown);
        EXPECT_EQ(root->view()->frame(), c.frame) << c.name;

        auto pushed = plat::ui::create<SizeAtLoad>();
        pushed->setEdgesForExtendedLayout(c.edges);
        nav->pushViewController(pushed, false);
        after(0);
        EXPECT_EQ(pushed->view()->frame(), c.frame) << c.name;
        EXPECT_EQ(pushed->sizeAtLoad, c.frame.size) << c.name;  // what it lays its subviews out for
    }
    auto root = controller("root");
    root->setEdgesForExtendedLayout(plat::ui::RectEdgeNone);
    auto nav = NavigationController::create(root);
    showRoot(nav);
    nav->setNavigationBarHidden(true);
    EXPECT_EQ(root->view()->frame(), Rect(0, 0, 1024, 768));
    nav->setNavigationBarHidden(false);
    EXPECT_EQ(root->view()->frame(), Rect(0, bar, 1024, 768 - bar));
}

// A screen gets its final size before its viewDidLoad ends: a toolbar it shows then (and edges it
// sets then) resize it at once, and its container does not resize it afterwards, whether it is
// the root of a navigation controller being presented or pushed onto one on screen.
TEST_F(NavigationControllerTest, AScreenShowingItsToolbarAsItLoadsIsSizedBeforeViewDidLoadEnds) {
    const double bar = plat::ui::NavigationBar::kHeight;
    const plat::ui::Size between{1024, 768 - 2 * bar};
    const struct {
        const char* name;
        bool pushed;
        bool edgesAtLoad;
        std::vector<plat::ui::Size> sizes;  // each size given, all before viewDidLoad ended
    } cases[] = {
        {"presented root", false, false, {between}},
        {"pushed", true, false, {between}},
        {"presented root, edges set at load", false, true, {{1024, 768 - bar}, between}},
        {"pushed, edges set at load", true, true, {{1024, 768 - bar}, between}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = controller("root");
        showRoot(root);
        auto screen = plat::ui::create<ShowsToolbarAtLoad>(c.edgesAtLoad);
        auto nav =
            NavigationController::create(c.pushed ? std::shared_ptr<ViewController>(controller("below")) : screen);
        root->presentViewController(nav, false);
        if (c.pushed) {
            after(0);
            nav->pushViewController(screen, true);
        }
        after(1);
        ASSERT_TRUE(screen->log);
        std::vector<plat::ui::Size> sizes;
        for (const auto& [size, afterLoad] : screen->log->sizes) {
            sizes.push_back(size);
            EXPECT_FALSE(afterLoad) << size.width << "x" << size.height << " given after viewDidLoad";
        }
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(screen->view()->frame(), Rect(0, bar, between.width, between.height));
        root->dismissViewControllerAnimated(false);
        after(0);
    }
}

// Off screen a stack changes silently; the top appears with its container.
TEST_F(NavigationControllerTest, StackBuiltOffScreenAppearsWithItsContainer) {
    auto p = controller("P");
    auto a = controller("A");
    auto b = controller("B");
    auto nav = NavigationController::create(a);
    nav->pushViewController(b, true);
    showRoot(p);
    EXPECT_TRUE(lines.empty());

    p->presentViewController(nav, false);
    after(0);
    EXPECT_FALSE(a->isViewLoaded());
    EXPECT_TRUE(b->isAppeared());
}

}  // namespace

namespace {

// A pixel of the window's picture as 0xRRGGBB.
uint32_t windowColour(Window& window, plat::ui::Point point) {
    const auto picture = window.snapshot(1);
    return picture.pixel(int(point.x), int(point.y)) & 0xFFFFFF;
}

}  // namespace

// A form sheet holds the screen: what lies behind it is dimmed and takes no touch, and the sheet's
// screen, laid out for the whole window when it was made, is fitted and drawn inside the sheet.
TEST_F(NavigationControllerTest, AFormSheetDimsAndSilencesWhatLiesBehindAndDrawsInsideItsFrame) {
    auto p = controller("P");
    auto a = controller("A");
    showRoot(p);
    auto behind = plat::ui::Button::create(p->view()->bounds());
    behind->setBackgroundColor(plat::Color::whiteColor());
    int behindTaps = 0;
    behind->addTarget([&](plat::ui::Control&) { ++behindTaps; }, plat::ui::ControlEventTouchUpInside);
    p->view()->addSubview(behind);
    a->view()->setBackgroundColor(plat::Color{1, 0, 0, 1});
    auto sheet = NavigationController::create(a);
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);

    p->presentViewController(sheet, true);
    after(1);
    const Rect frame(242, 74, 540, 620);
    ASSERT_EQ(sheet->view()->frame(), frame);
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 540, 620));
    EXPECT_EQ(sheet->navigationBar()->frame().width(), 540);

    const plat::ui::Point beside{900, 400}, inside{400, 500};
    driver.tap(window, beside);
    EXPECT_EQ(behindTaps, 0) << "a tap beside the sheet reached the screen behind it";
    EXPECT_EQ(windowColour(*window, beside), 0x999999u) << "white behind the sheet, dimmed by 40%";
    EXPECT_EQ(windowColour(*window, inside), 0xFF0000u);

    sheet->dismissViewControllerAnimated(false);
    after(1);
    EXPECT_EQ(window->subviews(), std::vector<std::shared_ptr<plat::ui::View>>{p->view()});
    driver.tap(window, beside);
    EXPECT_EQ(behindTaps, 1);
    EXPECT_EQ(windowColour(*window, beside), 0xFFFFFFu);
}
