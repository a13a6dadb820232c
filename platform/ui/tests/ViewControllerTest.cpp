/*
 * Checks the life of view controllers in a window: loading, appearing, presenting, dismissing, and
 * the coordinator that goes with a transition. Recording controllers and completions write into
 * one shared record, so a single comparison covers the order of callbacks across controllers. Time
 * passes only when a test advances the manual clock: zero seconds let an unanimated transition
 * finish, and 0.3 s an animated one. Several tests also capture the log to see that a call was
 * refused with a warning or accepted without one. The last test turns to the rule about threads.
 */
#include "platform/core/ProgrammingError.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Create.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using plat::ui::Rect;
using plat::ui::View;
using plat::ui::ViewController;
using plat::ui::Window;

class ViewControllerTest : public ScreenFixture {
protected:
    // The window's direct subviews show which screens are really attached, whatever the
    // controllers say about presenting each other.
    std::vector<std::shared_ptr<View>> windowLayers() const { return window->subviews(); }
};

TEST_F(ViewControllerTest, RootAppearsWhenTheWindowBecomesKeyAndVisible) {
    auto root = controller("A");
    window = Window::create(Rect(0, 0, 1024, 768));
    window->setRootViewController(root);
    EXPECT_FALSE(root->isViewLoaded());  // a hidden window shows nothing yet

    window->makeKeyAndVisible();
    // viewDidAppear isn't called within makeKeyAndVisible; it comes with the next turn of the
    // clock, even when no time passes.
    EXPECT_EQ(lines, (Lines{"A viewDidLoad", "A viewWillAppear"}));
    clock.advance(0);

    EXPECT_EQ(lines, (Lines{"A viewDidLoad", "A viewWillAppear", "A viewDidAppear"}));
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(windowLayers(), std::vector<std::shared_ptr<View>>{root->view()});
    EXPECT_EQ(root->view()->frame(), Rect(0, 0, 1024, 768));
}

TEST_F(ViewControllerTest, PresentingTwoDeepAndDismissingBackRunsCallbacksInOrderAndEachCompletionOnce) {
    auto a = controller("A");
    auto b = controller("B");
    auto c = controller("C");
    showRoot(a);
    // Each completion has its own counter, so one that runs twice or belongs to another call can't
    // hide behind a correct total.
    int presentedB = 0, presentedC = 0, dismissedC = 0, dismissedB = 0;

    a->presentViewController(b, false, done("present B", presentedB));
    clock.advance(0);
    // The new view loads before the presenter hears that it will disappear. The "did" callbacks
    // come in the opposite order to the "will" ones, the arriving controller first, and the
    // completion comes last.
    EXPECT_EQ(lines, (Lines{"B viewDidLoad", "A viewWillDisappear", "B viewWillAppear", "B viewDidAppear",
                            "A viewDidDisappear", "present B done"}));
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), a);
    // After a full-screen presentation the presenter's view is out of the window, and only the
    // presented one is attached.
    EXPECT_EQ(windowLayers(), std::vector<std::shared_ptr<View>>{b->view()});

    lines.clear();
    b->presentViewController(c, true, done("present C", presentedC));
    clock.advance(0.29);  // an animated presentation ends after 0.3 s
    EXPECT_EQ(lines, (Lines{"C viewDidLoad", "B viewWillDisappear", "C viewWillAppear"}));
    clock.advance(0.01);
    EXPECT_EQ(lines, (Lines{"C viewDidLoad", "B viewWillDisappear", "C viewWillAppear", "C viewDidAppear",
                            "B viewDidDisappear", "present C done"}));

    lines.clear();
    // A presented controller may be asked to dismiss itself; the links on both sides are cleared,
    // and B becomes the visible screen again.
    c->dismissViewControllerAnimated(false, done("dismiss C", dismissedC));
    clock.advance(0);
    EXPECT_EQ(lines, (Lines{"C viewWillDisappear", "B viewWillAppear", "B viewDidAppear", "C viewDidDisappear",
                            "dismiss C done"}));
    EXPECT_EQ(b->presentedViewController(), nullptr);
    EXPECT_EQ(c->presentingViewController(), nullptr);

    lines.clear();
    b->dismissViewControllerAnimated(true, done("dismiss B", dismissedB));
    clock.advance(0.3);
    EXPECT_EQ(lines, (Lines{"B viewWillDisappear", "A viewWillAppear", "A viewDidAppear", "B viewDidDisappear",
                            "dismiss B done"}));
    EXPECT_EQ(windowLayers(), std::vector<std::shared_ptr<View>>{a->view()});

    // Runs the clock far past the last transition, so a completion called a second time would be
    // counted.
    clock.advance(5);
    EXPECT_EQ(presentedB, 1);
    EXPECT_EQ(presentedC, 1);
    EXPECT_EQ(dismissedC, 1);
    EXPECT_EQ(dismissedB, 1);
}

TEST_F(ViewControllerTest, DismissingOnThePresenterClosesTheWholeChain) {
    auto a = controller("A");
    auto b = controller("B");
    auto c = controller("C");
    showRoot(a);
    a->presentViewController(b, false);
    clock.advance(0);
    b->presentViewController(c, false);
    clock.advance(0);
    // Drops the callbacks of the two presentations, leaving only what the dismissal causes.
    lines.clear();
    int dismissed = 0;

    // A is asked, not the top controller C. Everything above A closes in one transition, from C
    // straight to A, with a single completion.
    a->dismissViewControllerAnimated(false, done("dismiss", dismissed));
    clock.advance(0);

    // B was already off screen: it hears nothing.
    EXPECT_EQ(lines, (Lines{"C viewWillDisappear", "A viewWillAppear", "A viewDidAppear", "C viewDidDisappear",
                            "dismiss done"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(windowLayers(), std::vector<std::shared_ptr<View>>{a->view()});
}

TEST_F(ViewControllerTest, RefusedPresentationsLogAWarningAndRunNoCompletion) {
    auto a = controller("A");
    auto b = controller("B");
    auto c = controller("C");
    auto offScreen = controller("D");
    showRoot(a);
    plat::LogCapture log;
    // All four calls share this counter. Only the accepted presentation of B may raise it, so it
    // must end at 1.
    int runs = 0;

    a->presentViewController(b, false, done("B", runs));
    a->presentViewController(c, false, done("C", runs));  // same turn: A already presents B
    b->presentViewController(c, false, done("C", runs));  // B is still being presented
    // D was never put in a window, so it has no place to present from.
    offScreen->presentViewController(c, false, done("C", runs));
    clock.advance(1);

    EXPECT_EQ(runs, 1);
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(c->presentingViewController(), nullptr);
    // A refusal comes before the view is touched: C was named in three calls and still hasn't
    // loaded.
    EXPECT_FALSE(c->isViewLoaded());
    ASSERT_EQ(log.lines().size(), 3u);
    // The warnings are compared in the order of the calls, and each names a different reason.
    EXPECT_NE(log.lines()[0].find("which is already presenting " + b->description()), std::string::npos);
    EXPECT_NE(log.lines()[1].find("while a presentation is in progress!"), std::string::npos);
    EXPECT_NE(log.lines()[2].find("whose view is not in the window hierarchy!"), std::string::npos);

    // Presenting a controller that is already on screen is a programming error.
    EXPECT_THROW(b->presentViewController(a, false), plat::ProgrammingError);
}

// A Back during the opening animation is not lost: the dismissal comes once the presentation is
// over, while the presenter shows again from the next frame. One asked again while the dismissal
// runs finds nothing left to close. The screen shows whole when presented again.
TEST_F(ViewControllerTest, ADismissalAskedDuringATransitionComesWhenItIsOver) {
    auto a = controller("A");
    auto b = controller("B");
    showRoot(a);
    a->view()->setBackgroundColor(plat::Color::redColor());
    b->view()->setBackgroundColor(plat::Color::blueColor());
    // The middle of the 1024 by 768 screen. A draws red there and B blue, so one pixel tells which
    // of them is on top.
    const plat::ui::Point centre{512, 384};
    plat::LogCapture log;
    int runs = 0;
    a->presentViewController(b, true, done("present", runs));
    // A third of the way through the 0.3 s opening. B is already drawn, though the presentation
    // isn't over.
    clock.advance(0.1);
    EXPECT_EQ(drawnColour(centre), 0x0000FFu);
    b->dismissViewControllerAnimated(true, done("back", runs));
    clock.advance(kFrame);
    EXPECT_EQ(drawnColour(centre), 0xFF0000u) << "Back showed nothing";
    // Completes the 0.3 s of the presentation: 0.1, one frame, and the rest of the 0.2. B still
    // counts as presented, because its dismissal only begins here.
    clock.advance(0.2 - kFrame);
    EXPECT_EQ(a->presentedViewController(), b);
    ASSERT_NE(a->transitionCoordinator(), nullptr) << "the dismissal starts as the presentation ends";
    b->dismissViewControllerAnimated(true, done("back again", runs));
    // Lets the dismissal that began when the presentation ended run its full time.
    clock.advance(0.3);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    clock.advance(0.3);
    // One completion for the presentation and one for each of the two dismissals; the second
    // dismissal has nothing to close but still reports back.
    EXPECT_EQ(runs, 3);
    const Lines done{"present done", "back done", "back again done"};
    Lines seen;
    // Keeps only the completion lines, since this test is about their order and not about the
    // appearance callbacks between them.
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(seen),
                 [](const std::string& line) { return line.find(" done") != std::string::npos; });
    EXPECT_EQ(seen, done);
    EXPECT_EQ(windowLayers(), std::vector<std::shared_ptr<View>>{a->view()});
    EXPECT_EQ(drawnColour(centre), 0xFF0000u);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    // Without animation this time. B's view must draw again after having been put out of sight for
    // its early dismissal.
    a->presentViewController(b, false);
    clock.advance(kFrame);
    EXPECT_EQ(drawnColour(centre), 0x0000FFu) << "presented again";
}

// Whoever finds a presentation or dismissal under way waits for its coordinator's completions,
// which run once it is over, after the call's own completion; a dismissal asked from one is taken.
TEST_F(ViewControllerTest, ATransitionsCoordinatorCompletesWhenItIsOver) {
    auto a = controller("A");
    auto b = controller("B");
    showRoot(a);
    plat::LogCapture log;
    int presented = 0;
    EXPECT_EQ(a->transitionCoordinator(), nullptr);

    a->presentViewController(b, true, done("present B", presented));
    const auto coordinator = a->transitionCoordinator();
    ASSERT_NE(coordinator, nullptr);
    // Both sides of the transition give the same coordinator, so either controller can be asked
    // for it.
    EXPECT_EQ(b->transitionCoordinator(), coordinator);
    // The empty first argument means there is nothing to animate. The completion asks for a
    // dismissal while the presentation is only just finishing, and that must be accepted and not
    // refused as one in progress.
    coordinator->animateAlongsideTransition({}, [&] {
        lines.push_back("coordinator done");
        a->dismissViewControllerAnimated(true);
    });
    clock.advance(0.29);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "coordinator done"), 0);
    clock.advance(0.01);
    const auto completed = std::find(lines.begin(), lines.end(), "coordinator done");
    ASSERT_NE(completed, lines.end());
    // The completion must not be the first line, or std::prev below would step in front of the
    // beginning.
    ASSERT_NE(completed, lines.begin());
    EXPECT_EQ(*std::prev(completed), "present B done");
    ASSERT_NE(a->transitionCoordinator(), nullptr) << "the dismissal asked from the completion is under way";
    // The dismissal gets a coordinator of its own; the one held from the presentation is not used
    // again.
    EXPECT_NE(a->transitionCoordinator(), coordinator);

    clock.advance(0.3);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(a->transitionCoordinator(), nullptr);
    EXPECT_EQ(b->transitionCoordinator(), nullptr);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// Gives the coordinator of its transition an animation as it appears and as it disappears.
class AnimatesAlongside : public RecordingController {
public:
    using RecordingController::RecordingController;
    void viewWillAppear(bool animated) override {
        // The base call comes first so that the callback's own line stands before "animates in" in
        // the record.
        RecordingController::viewWillAppear(animated);
        alongside("in");
    }
    void viewWillDisappear(bool animated) override {
        RecordingController::viewWillDisappear(animated);
        alongside("out");
    }

private:
    void alongside(const std::string& way) {
        // Needs a transition under way, since the coordinator is used without a null check. The
        // blocks copy the text because the completion runs long after this method has returned.
        transitionCoordinator()->animateAlongsideTransition([this, way] { add("animates " + way); },
                                                            [this, way] { add("done " + way); });
    }
};

// The animations given to a presentation's or a dismissal's coordinator run as it starts (at once
// when given later, while it goes on), its completions when it ends; a coordinator that is over
// refuses new blocks with a warning and runs none of them.
TEST_F(ViewControllerTest, ATransitionsCoordinatorRunsItsAnimationsOrRefusesThemVisibly) {
    auto a = controller("A");
    auto b = plat::ui::create<AnimatesAlongside>("B", lines);
    showRoot(a);
    a->presentViewController(b, true);
    // The animation has run by the time presentViewController returns, before the clock moves at
    // all.
    EXPECT_EQ(lines, (Lines{"B viewDidLoad", "A viewWillDisappear", "B viewWillAppear", "B animates in"}));
    const auto presenting = a->transitionCoordinator();
    lines.clear();
    EXPECT_TRUE(presenting->animateAlongsideTransition([&] { lines.push_back("late"); }));
    // "late" comes first because a block given during the transition runs at once. The completion
    // "done in" waits for the end, after both "did" callbacks.
    EXPECT_EQ(after(0.3), (Lines{"late", "B viewDidAppear", "A viewDidDisappear", "B done in"}));

    plat::LogCapture log;
    // The transition is over but the coordinator is still held here. It answers false and logs one
    // warning, and neither line turns up in the record of the dismissal below.
    EXPECT_FALSE(presenting->animateAlongsideTransition([&] { lines.push_back("too late"); },
                                                        [&] { lines.push_back("too late done"); }));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines().front().find("Warning"), std::string::npos);

    a->dismissViewControllerAnimated(true);
    EXPECT_EQ(lines, (Lines{"B viewWillDisappear", "A viewWillAppear", "B animates out"}));
    // The first three lines are those already checked above; the record wasn't cleared in between,
    // so the result holds the whole dismissal.
    EXPECT_EQ(after(0.3), (Lines{"B viewWillDisappear", "A viewWillAppear", "B animates out", "A viewDidAppear",
                                 "B viewDidDisappear", "B done out"}));
}

// A presentation and a dismissal each show their destination in the first frame the window draws:
// the closing screen (a sheet with its shade too) is out of sight and takes no touch from the
// start, while its calls, its completion and its removal still come when the transition ends. Shown
// again, it shows whole.
TEST_F(ViewControllerTest, ADismissalShowsThePresenterInItsFirstFrameAndEndsAfterTheTransition) {
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
    auto a = controller("A");
    showRoot(a);
    a->view()->setBackgroundColor(plat::Color::redColor());
    // The centre lies within both kinds of presented screen. The corner shows whether anything of
    // the closing screen, such as a sheet's shade, is left near the edge.
    const plat::ui::Point centre{512, 384}, corner{20, 20};
    for (const auto style :
         {plat::ui::ModalPresentationStyle::FullScreen, plat::ui::ModalPresentationStyle::FormSheet}) {
        // One B serves both rounds of a style, so the second round proves that a screen hidden by
        // its dismissal comes back whole.
        auto b = controller("B");
        b->setModalPresentationStyle(style);
        b->view()->setBackgroundColor(plat::Color::blueColor());
        int taps = 0;
        for (int round = 0; round < 2; ++round) {
            const std::string what =
                (style == plat::ui::ModalPresentationStyle::FullScreen ? "full screen, round " : "form sheet, round ") +
                std::to_string(round);
            a->presentViewController(b, true);
            clock.advance(kFrame);
            EXPECT_EQ(drawnColour(centre), 0x0000FFu) << what << ": the presentation's first frame";
            clock.advance(0.3);
            // The button covers B and stays there for the second round. It is added and tapped
            // once, so the count stands at 1 from here on, and any later rise means the closing
            // screen took a touch.
            if (round == 0) {
                auto button = plat::ui::Button::create(b->view()->bounds());
                button->addTarget([&](plat::ui::Control&) { ++taps; }, plat::ui::ControlEventTouchUpInside);
                b->view()->addSubview(button);
                driver.tap(window, centre);
                ASSERT_EQ(taps, 1) << what << ": the shown screen takes taps";
            }
            int runs = 0;
            // Remembers the number of drawn frames, so the check after one frame of time can prove
            // that the colours come from the first frame and not a later one.
            const auto renders = window->renderCount();
            b->dismissViewControllerAnimated(true, done("back", runs));
            clock.advance(kFrame);
            ASSERT_EQ(window->renderCount(), renders + 1) << what;
            EXPECT_EQ(drawnColour(centre), 0xFF0000u) << what << ": the dismissal's first frame";
            EXPECT_EQ(drawnColour(corner), 0xFF0000u) << what << ": no shade left";
            driver.tap(window, centre);
            EXPECT_EQ(taps, 1) << what << ": the closing screen took a tap";
            // One frame and 0.25 s are still short of the 0.3 s transition, so the completion and
            // the links must be unchanged although B is already out of sight. The further 0.05 s
            // passes the end.
            clock.advance(0.25);
            EXPECT_EQ(runs, 0) << what;
            EXPECT_EQ(a->presentedViewController(), b) << what;
            clock.advance(0.05);
            EXPECT_EQ(runs, 1) << what;
            EXPECT_EQ(a->presentedViewController(), nullptr) << what;
            EXPECT_EQ(windowLayers(), std::vector<std::shared_ptr<View>>{a->view()}) << what;
        }
    }
}

// A presenter whose presented screen closes may present the next one from its viewDidAppear.
class PresentsOnAppearing : public RecordingController {
public:
    using RecordingController::RecordingController;
    void viewDidAppear(bool animated) override {
        RecordingController::viewDidAppear(animated);
        // Taking the controller out of the member before presenting makes this happen once. When A
        // appears again later, the member is empty and nothing is presented.
        if (auto next = std::exchange(this->next, nullptr)) {
            presentViewController(next, false);
        }
    }
    std::shared_ptr<ViewController> next;
};

TEST_F(ViewControllerTest, APresenterMayPresentAgainFromViewDidAppearAfterADismissal) {
    auto a = plat::ui::create<PresentsOnAppearing>("A", lines);
    auto b = controller("B");
    auto c = controller("C");
    showRoot(a);
    a->presentViewController(b, false);
    clock.advance(1);
    // Set only now, so A's first appearance in showRoot presents nothing and the one caused by the
    // dismissal presents C.
    a->next = c;
    plat::LogCapture log;
    // A's viewDidAppear comes while the dismissal is finishing, before B has heard
    // viewDidDisappear. Presenting C from there must work without a warning and must not leave B
    // linked to A.
    a->dismissViewControllerAnimated(true);
    clock.advance(1);
    EXPECT_EQ(a->presentedViewController(), c);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ViewControllerTest, DismissingWithNothingPresentedStillRunsTheCompletion) {
    auto a = controller("A");
    showRoot(a);
    int runs = 0;
    a->dismissViewControllerAnimated(true, done("nothing", runs));
    // The completion is delivered through the clock even though there is nothing to wait for. No
    // appearance callback joins it in the record.
    clock.advance(0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(lines, Lines{"nothing done"});
}

// A tree in a window is main-thread only; one outside any window may be built elsewhere.
TEST_F(ViewControllerTest, CallsFromAnotherThreadAreProgrammingErrors) {
    auto a = controller("A");
    auto window = plat::ui::Window::create(Rect(0, 0, 320, 480));
    // Attached to a window, which is what binds the view to the main thread. The window need not
    // be visible for that.
    auto view = View::create();
    window->addSubview(view);
    const std::vector<std::function<void()>> calls = {
        [&] { a->view(); },
        [&] { a->presentViewController(controller("B"), false); },
        [&] { view->setFrame(Rect(0, 0, 1, 1)); },
        [&] { view->addSubview(View::create()); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        bool threw = false;
        // Each call gets its own thread and catches there, because an exception leaving a thread's
        // function ends the whole process. The join makes it safe to read the flag afterwards.
        std::thread([&] {
            try {
                calls[i]();
            } catch (const plat::ProgrammingError&) {
                threw = true;
            }
        }).join();
        EXPECT_TRUE(threw) << "call " << i;
    }
    // The refused calls stopped before doing any work, so asking for the view from the other
    // thread didn't load it.
    EXPECT_FALSE(a->isViewLoaded());

    // The same kinds of change as above, but on a view outside any window. An exception here would
    // go uncaught, so reaching the last check already shows they were allowed.
    auto loose = View::create();
    std::thread([&] {
        loose->setFrame(Rect(0, 0, 10, 10));
        loose->addSubview(View::create());
    }).join();
    EXPECT_EQ(loose->subviews().size(), 1u);
}

}  // namespace
