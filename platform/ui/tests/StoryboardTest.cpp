/*
 * Registers a small storyboard and follows its segues: modal, push and unwind, along with the
 * errors for unknown names and the filling of outlets from a nib. Factories build the screens on
 * demand, and the screens write what happens to them to the fixture's shared list. Storyboards and
 * nibs live in registries outside the fixture, so a name has to be registered before it is used
 * and the registries are reset afterwards.
 */
#include "platform/core/ProgrammingError.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using plat::ui::ModalPresentationStyle;
using plat::ui::ModalTransitionStyle;
using plat::ui::NavigationController;
using plat::ui::SegueTemplate;
using plat::ui::Storyboard;
using plat::ui::StoryboardSegue;
using plat::ui::ViewController;

// A screen that records the segues it prepares and when it woke, relative to its outlet.
class Screen : public RecordingController {
public:
    using RecordingController::RecordingController;

    // Writes down the outlet's state at the moment of waking, because a later look could not tell
    // whether the outlet was set before or after.
    void awakeFromNib() override { add(std::string("awakeFromNib with outlet ") + (outlet ? "set" : "unset")); }
    void prepareForSegue(StoryboardSegue& segue, const std::shared_ptr<void>&) override {
        auto source = std::dynamic_pointer_cast<Screen>(segue.sourceViewController());
        auto destination = std::dynamic_pointer_cast<Screen>(segue.destinationViewController());
        // A segue may lead to a navigation controller that wraps the screen. Its top screen is
        // named instead, so showOptions reads "grid -> options". A controller that is no Screen is
        // written as "?".
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(segue.destinationViewController())) {
            destination = std::dynamic_pointer_cast<Screen>(nav->topViewController());
        }
        add("prepare " + segue.identifier() + " " + (source ? source->name() : "?") + " -> " +
            (destination ? destination->name() : "?"));
    }

    std::shared_ptr<plat::ui::Label> outlet;
};

class StoryboardTest : public ScreenFixture {
protected:
    void SetUp() override {
        // Sets the outlet before the factory returns, which is why awakeFromNib can find it set.
        auto screen = [this](const std::string& name) {
            auto made = plat::ui::create<Screen>(name, lines);
            made->outlet = plat::ui::Label::create();
            return made;
        };
        Storyboard::Layout layout;
        layout.initialViewController = "grid";
        // The factories copy the `screen` helper, a local of SetUp that is gone by the time they
        // run. Through it they still point at this fixture and its list.
        layout.factories["grid"] = [=] {
            auto grid = screen("grid");
            grid->addSegue("showOptions", SegueTemplate::modal("optionsNav"));
            // Holds the grid weakly: a strong pointer inside its own action would keep the grid
            // alive for ever. The lock is expected to succeed because the action runs on a grid
            // that is on screen.
            grid->addUnwindAction("backToGrid", [weak = std::weak_ptr<Screen>(grid)](StoryboardSegue& segue) {
                weak.lock()->add("backToGrid from " +
                                 std::static_pointer_cast<Screen>(segue.sourceViewController())->name());
            });
            return grid;
        };
        layout.factories["optionsNav"] = [=] {
            auto options = screen("options");
            options->addSegue("showDeviceList", SegueTemplate::modal("list", ModalPresentationStyle::FullScreen,
                                                                     ModalTransitionStyle::CrossDissolve, false));
            options->addSegue("showHelp", SegueTemplate::push("help"));
            return NavigationController::create(options);
        };
        layout.factories["list"] = [=] {
            auto list = screen("list");
            // An unwind segue names an action, not a screen. The grid offers "backToGrid", while
            // no screen here offers "backToNowhere", which the error test relies on.
            list->addSegue("backToGrid", SegueTemplate::unwind("backToGrid"));
            list->addSegue("nowhere", SegueTemplate::unwind("backToNowhere"));
            return list;
        };
        layout.factories["help"] = [=] { return screen("help"); };
        Storyboard::registerStoryboard("Entry", layout);
    }
    void TearDown() override {
        // This order matters: the base class first lets running transitions end, and only then are
        // the factories dropped.
        ScreenFixture::TearDown();
        Storyboard::resetForTesting();
    }

    std::vector<std::string> matching(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& line : lines) {
            // Matches the text anywhere in the line, since each line begins with a controller's
            // name. The list itself is left as it was, unlike with after().
            if (line.find(prefix) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
};

TEST_F(StoryboardTest, UnwindFromTwoPresentationsDeepRunsTheActionOnceAndLeavesItOnTop) {
    auto grid =
        std::static_pointer_cast<Screen>(Storyboard::storyboardWithName("Entry")->instantiateInitialViewController());
    // Creating the grid has only woken it. Its view events come with showRoot, which clears the
    // list afterwards.
    EXPECT_EQ(lines, Lines{"grid awakeFromNib with outlet set"});
    showRoot(grid);

    grid->performSegueWithIdentifier("showOptions");
    // Gives the animated presentation time to finish before the next segue starts from inside it.
    clock.advance(0.3);
    auto nav = std::static_pointer_cast<NavigationController>(grid->presentedViewController());
    auto options = std::static_pointer_cast<Screen>(nav->topViewController());
    options->performSegueWithIdentifier("showDeviceList");
    // No time needs to pass for this presentation, unlike for the one above.
    clock.advance(0);
    auto list = std::static_pointer_cast<Screen>(driver.topController());
    // Runs from the root to the top. The options screen is not listed, because it sits inside
    // `nav`.
    ASSERT_EQ(driver.presentedStack(), (std::vector<std::shared_ptr<ViewController>>{grid, nav, list}));

    // One unwind has to take down both `list` and `nav`. The source prepares it, with the grid as
    // the destination.
    list->performSegueWithIdentifier("backToGrid");
    clock.advance(1);
    EXPECT_EQ(matching("prepare"),
              (Lines{"grid prepare showOptions grid -> options", "options prepare showDeviceList options -> list",
                     "list prepare backToGrid list -> grid"}));
    // The word "from" keeps the prepare lines out, and comparing the whole list proves that the
    // action ran once.
    EXPECT_EQ(matching("backToGrid from"), Lines{"grid backToGrid from list"});
    EXPECT_EQ(driver.presentedStack(), std::vector<std::shared_ptr<ViewController>>{grid});
    EXPECT_TRUE(grid->isAppeared());
}

TEST_F(StoryboardTest, PushSegueGoesOntoTheSourcesNavigationController) {
    auto nav = std::static_pointer_cast<NavigationController>(
        Storyboard::storyboardWithName("Entry")->instantiateViewControllerWithIdentifier("optionsNav"));
    showRoot(nav);
    // The segue starts at the options screen, yet the new screen lands on the navigation
    // controller that holds it.
    nav->topViewController()->performSegueWithIdentifier("showHelp");
    after(0.3);
    auto help = std::static_pointer_cast<Screen>(nav->topViewController());
    EXPECT_EQ(help->name(), "help");
    EXPECT_TRUE(help->isAppeared());
    // A screen made by a segue knows its storyboard too, so it could perform segues of its own.
    EXPECT_EQ(help->storyboard()->name(), "Entry");
}

TEST_F(StoryboardTest, UnknownNamesAreProgrammingErrorsNamingThem) {
    auto storyboard = Storyboard::storyboardWithName("Entry");
    auto list = storyboard->instantiateViewControllerWithIdentifier("list");
    showRoot(list);
    // Answers "no error" when nothing is thrown, so a call that wrongly succeeds fails the search
    // for the name. Other kinds of exception are not caught here.
    auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const plat::ProgrammingError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(message([&] { list->performSegueWithIdentifier("showNothing"); }).find("'showNothing'"),
              std::string::npos);
    // The segue itself exists, so the error must name the action that no screen offers and not the
    // segue.
    EXPECT_NE(message([&] { list->performSegueWithIdentifier("nowhere"); }).find("'backToNowhere'"), std::string::npos);
    EXPECT_NE(message([&] { storyboard->instantiateViewControllerWithIdentifier("lost"); }).find("'lost'"),
              std::string::npos);
    EXPECT_NE(message([] { Storyboard::storyboardWithName("Missing"); }).find("'Missing'"), std::string::npos);
    // Relies on "DemoView" being unregistered here, which is one reason why the nib test resets
    // the registry at its end.
    EXPECT_NE(message([] { plat::ui::Nib::loadNibNamed("DemoView", nullptr); }).find("'DemoView'"), std::string::npos);
}

TEST_F(StoryboardTest, NibFillsItsOwnersOutlets) {
    plat::ui::Nib::registerNib("DemoView", [](void* owner) {
        auto view = plat::ui::Label::create();
        // The owner arrives as a bare void pointer, so this cast is right only while the caller
        // passes a Screen.
        static_cast<Screen*>(owner)->outlet = view;
        return std::vector<std::shared_ptr<plat::ui::View>>{view};
    });
    Screen owner("owner", lines);
    auto views = plat::ui::Nib::loadNibNamed("DemoView", &owner);
    ASSERT_EQ(views.size(), 1u);
    // The same object, not just an equal label: the outlet and the returned list share one view.
    EXPECT_EQ(views.front(), owner.outlet);
    // TearDown resets the storyboards only, so the nibs are cleared here.
    plat::ui::Nib::resetForTesting();
}

}  // namespace
