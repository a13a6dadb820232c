// The window host's mouse, wheel and keyboard reach views as a person's fingers and keys would.

#include "platform/core/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/HostInput.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace plat::ui;

// Feeds pointer, wheel and key events into a HostInput and checks what the views in a 320 by 480
// window make of them. Calls on the shared `input` stand in for the hardware, and `run` then turns
// the main run loop so that gestures, flings and overlay changes can play out before the checks.
// The first tests cover controls, gesture recognizers, scrolling and text entry. The later ones
// put alerts and sheets over the window or over one view, and read button positions from the front
// overlay's layout. Those positions can be read only after the overlay is shown and the loop has
// turned.
class HostInputTest : public UiFixture {
public:
    void SetUp() override {
        window = Window::create(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
    }
    void run(double seconds) { plat::RunLoop::main().runFor(seconds); }
    // Presses and releases at one point with no move between, then gives the loop a zero-length
    // turn so handlers have run by the time the caller checks. With `shift` the press stands for
    // two fingers.
    void click(const Point& at, bool shift = false) {
        input.buttonPressed(at, shift);
        input.buttonReleased();
        run(0);
    }

    std::shared_ptr<Window> window;
    // Keeps the press between calls: buttonReleased takes no position, so the release falls where
    // the last press or move left the pointer.
    HostInput input;
};

TEST_F(HostInputTest, AClickIsATouchUpInsideAndAPressDraggedOffIsNot) {
    auto button = Button::buttonWithType(ButtonType::System);
    button->setFrame(Rect(100, 100, 120, 44));
    window->addSubview(button);
    int upInside = 0;
    button->addTarget([&](Control&) { ++upInside; }, ControlEventTouchUpInside);

    // The button spans x 100 to 220 and y 100 to 144, so this is its centre.
    click({160, 122});
    EXPECT_EQ(upInside, 1);

    input.buttonPressed({160, 122}, false);
    // At y 300 the pointer is 156 points below the button's lower edge when it is let go, so the
    // count must stay at the 1 from the click above.
    input.pointerMoved({160, 300});
    input.buttonReleased();
    run(0);
    EXPECT_EQ(upInside, 1);
}

// Runs each action against a fresh view carrying the same three recognizers and compares the whole
// set of names that fired. A gesture recognized by mistake therefore fails the case just as a
// missed one does.
TEST_F(HostInputTest, ClicksBecomeDoubleTapsTwoFingerTapsAndLongPresses) {
    struct Case {
        const char* name;
        std::function<void(HostInputTest&)> act;
        std::set<std::string> recognized;
    };
    const Case cases[] = {
        {"double click",
         [](HostInputTest& t) {
             t.click({160, 240});
             // Short enough for the second click to join the first as a double tap; the one-second
             // run at the end of the loop is long enough to break such a sequence.
             t.run(0.1);
             t.click({160, 240});
         },
         {"double tap"}},
        {"shift-click",
         [](HostInputTest& t) {
             t.click({160, 240}, true);
         },
         {"two-finger tap"}},
        {"held press",
         [](HostInputTest& t) {
             t.input.buttonPressed({160, 240}, false);
             // Holding for a second with no move outlasts the long press's delay. The release that
             // follows ends the touch, so the next case does not begin with a button still down.
             t.run(1);
             t.input.buttonReleased();
             t.run(0);
         },
         {"long press"}},
    };
    for (const auto& c : cases) {
        auto view = View::create(Rect(0, 0, 320, 480));
        window->addSubview(view);
        std::set<std::string> recognized;
        // Builds a handler that files its recognizer under `name`. The inner lambda copies the
        // pointer because the parameter is gone once `note` returns, but refers to `recognized`,
        // which lives until the end of the loop pass.
        auto note = [&recognized](const char* name) {
            return [&recognized, name](GestureRecognizer& g) {
                // A tap reports Ended, while a long press reports Began during the hold and Ended
                // on release. The set folds those two into one entry.
                if (g.state() == GestureRecognizerState::Ended || g.state() == GestureRecognizerState::Began) {
                    recognized.insert(name);
                }
            };
        };
        auto doubleTap = std::make_shared<TapGestureRecognizer>(note("double tap"));
        doubleTap->setNumberOfTapsRequired(2);
        auto twoFingers = std::make_shared<TapGestureRecognizer>(note("two-finger tap"));
        twoFingers->setNumberOfTouchesRequired(2);
        auto press = std::make_shared<LongPressGestureRecognizer>(note("long press"));
        // The element type is spelled out because the three pointers have different types, from
        // which a plain braced list could not deduce a common one.
        for (const auto& r : std::initializer_list<std::shared_ptr<GestureRecognizer>>{doubleTap, twoFingers, press}) {
            view->addGestureRecognizer(r);
        }
        c.act(*this);
        run(1);  // past the multi-tap interval, so the next case starts a new sequence
        EXPECT_EQ(recognized, c.recognized) << c.name;
        view->removeFromSuperview();
    }
}

TEST_F(HostInputTest, AWheelNotchFlingsAScrollViewAndNotchesAddUp) {
    // Scrolls a new view by the given number of notches and returns its offset twice: when the
    // simulated finger lifts and after the fling has died down. Using a new view for each call
    // makes both offsets start from zero.
    auto offsetAfter = [&](int notches) {
        auto scroll = ScrollView::create(Rect(0, 0, 320, 480));
        // The furthest offset is 20000 - 480 = 19520, which leaves room for the flings to settle
        // by themselves instead of stopping at the end of the content.
        scroll->setContentSize({320, 20000});
        window->addSubview(scroll);
        // The loop does not turn between notches, so they arrive together and must add up in one
        // gesture.
        for (int i = 0; i < notches; ++i) {
            input.wheel({160, 240}, 0, -1, false);  // towards the user: the content goes up
        }
        // The interval between moves times the number of moves is the length of the simulated
        // drag, so the offset is read just as the finger lifts. A longer run would mix some of the
        // fling into it.
        run(HostInput::kMoveInterval * HostInput::kGestureMoves);
        const double atLift = scroll->contentOffset().y;
        run(3);
        const double settled = scroll->contentOffset().y;
        // Without this check `settled` could be a value caught in mid-fling, and comparing one
        // notch with two would mean little.
        EXPECT_FALSE(scroll->isDecelerating());
        scroll->removeFromSuperview();
        return std::pair{atLift, settled};
    };
    const auto [lifted, one] = offsetAfter(1);
    EXPECT_NEAR(lifted, HostInput::kWheelStep, 1);
    EXPECT_GT(one, lifted);  // it kept moving after the finger lifted
    const auto [liftedTwo, two] = offsetAfter(2);
    EXPECT_NEAR(liftedTwo, 2 * HostInput::kWheelStep, 1);
    EXPECT_GT(two, one);
}

TEST_F(HostInputTest, AControlWheelPinchesAboutThePointer) {
    // A notch multiplies the scale by 1.25, and a negative one divides by it: two notches back
    // give 1 / (1.25 * 1.25) = 0.64.
    for (auto [notches, scale] : {std::pair{1.0, 1.25}, std::pair{-2.0, 0.64}}) {
        auto view = View::create(Rect(0, 0, 320, 480));
        window->addSubview(view);
        // Overwritten at each callback, so it ends up with the final scale. Zero is far from both
        // expected values, so a pinch that never fires fails.
        double last = 0;
        auto pinch = std::make_shared<PinchGestureRecognizer>(
            [&last](GestureRecognizer& g) { last = static_cast<PinchGestureRecognizer&>(g).scale(); });
        view->addGestureRecognizer(pinch);
        input.wheel({160, 240}, 0, notches, true);
        run(1);
        EXPECT_NEAR(last, scale, 0.02) << notches;
        EXPECT_EQ(pinch->state(), GestureRecognizerState::Possible);  // ended and reset
        view->removeFromSuperview();
    }
}

// Counts the Return presses a text field passes to its delegate. A count of zero shows that
// something else took the key, or nothing did.
class ReturnCounter : public TextFieldDelegate {
public:
    int returns = 0;
    bool textFieldShouldReturn(TextField&) override {
        ++returns;
        return true;
    }
};

TEST_F(HostInputTest, KeysReachTheFocusedTextFieldOnly) {
    // False tells the host that no view took the key; no field exists yet.
    EXPECT_FALSE(input.text("x"));
    auto field = TextField::create(Rect(20, 20, 280, 31));
    auto delegate = std::make_shared<ReturnCounter>();
    field->setDelegate(delegate);
    window->addSubview(field);
    click({160, 35});
    ASSERT_TRUE(field->isFirstResponder());

    // The two escaped bytes are one accented letter in UTF-8. Backspace then removes the final
    // "o", and Return reaches the delegate without adding anything to the text, which leaves four
    // letters.
    EXPECT_TRUE(input.text("h\xC3\xA9llo"));
    EXPECT_TRUE(input.backspace());
    EXPECT_TRUE(input.returnKey());
    EXPECT_EQ(field->text(), "h\xC3\xA9ll");
    EXPECT_EQ(delegate->returns, 1);

    field->resignFirstResponder();
    EXPECT_FALSE(input.text("x"));
    EXPECT_EQ(field->text(), "h\xC3\xA9ll");
}

// Collects answers from alerts and sheets in one list, in the order they come. Sheet indexes are
// raised by 100, so button 1 of an alert is noted as 1 and button 1 of a sheet as 101.
class ClickedAlert : public AlertViewDelegate, public ActionSheetDelegate {
public:
    std::vector<long> clicked;
    void alertViewClickedButtonAtIndex(AlertView&, long index) override { clicked.push_back(index); }
    void actionSheetClickedButtonAtIndex(ActionSheet&, long index) override { clicked.push_back(100 + index); }
};

// Where the front overlay's part sits, in window points.
Point centreOf(const Rect& r) {
    return {r.midX(), r.midY()};
}

TEST_F(HostInputTest, WhileAnOverlayShowsClicksWorkItAndNothingBelow) {
    auto button = Button::buttonWithType(ButtonType::System);
    // The button fills the window, so a click that slips past the overlay is bound to land on it
    // and be counted in `below`.
    button->setFrame(window->bounds());
    window->addSubview(button);
    int below = 0;
    button->addTarget([&](Control&) { ++below; }, ControlEventTouchUpInside);
    auto delegate = std::make_shared<ClickedAlert>();
    const Rect area(0, 0, 320, 480);

    auto alert = AlertView::create("Receiver lost", "", delegate, std::string("Cancel"), {"Retry"});
    alert->show();
    // The overlay list and its layout are read after a turn of the loop, once the alert is up.
    run(0);
    const auto layout = Overlay::visible().back().layout(area);
    click({5, 5});  // beside the alert
    input.buttonPressed(centreOf(layout.buttons[0]), false);
    input.pointerMoved(centreOf(layout.buttons[1]));
    input.buttonReleased();  // pressed on one button, let go on another
    run(0);
    EXPECT_TRUE(delegate->clicked.empty());
    input.wheel({160, 240}, 0, -1, false);  // a drag over the button would end in a touch-up-inside
    // Lets the wheel's drag finish before the next click, so the two do not overlap.
    run(0.5);
    click(centreOf(layout.buttons[1]));
    EXPECT_EQ(delegate->clicked, std::vector<long>{1});
    EXPECT_FALSE(alert->isVisible());

    auto sheet = ActionSheet::create("Send", delegate, std::string("Cancel"), {}, {"Photos", "Video"});
    sheet->showInView(window);
    run(0);
    click(centreOf(Overlay::visible().back().layout(area).buttons[1]));
    EXPECT_EQ(delegate->clicked, (std::vector<long>{1, 101}));
    EXPECT_EQ(below, 0);
    // The same button now counts a click, which shows that the earlier zero came from the overlays
    // and not from a dead button.
    click({160, 240});  // nothing over the window any more
    EXPECT_EQ(below, 1);
}

TEST_F(HostInputTest, AnAlertControllersFieldTakesTypingAndItsButtonRunsTheAction) {
    auto screen = ViewController::create();
    window->setRootViewController(screen);
    auto alert = AlertController::create("Rename", "", AlertControllerStyle::Alert);
    alert->addTextFieldWithConfigurationHandler();
    std::string saved;
    alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Cancel));
    // The handler refers to the local `alert` instead of holding a shared pointer to it. A copy
    // stored in the alert's own action would keep the alert alive in a cycle; the local outlasts
    // the click below.
    alert->addAction(AlertAction::create("Save", AlertActionStyle::Default,
                                         [&](AlertAction&) { saved = alert->textFields()[0]->text(); }));
    screen->presentViewController(alert, false);
    run(1);
    const auto layout = Overlay::visible().back().layout(Rect(0, 0, 320, 480));
    ASSERT_EQ(layout.fields.size(), 1u);
    click(centreOf(layout.fields[0]));
    EXPECT_TRUE(input.text("Kitchen"));
    // Buttons lie here in the order the actions were added, so index 1 is "Save".
    click(centreOf(layout.buttons[1]));
    run(1);
    EXPECT_EQ(saved, "Kitchen");
    EXPECT_TRUE(Overlay::visible().empty());
}

// An alert over a view (a page's dialog over its web view) holds that view only: it is centred on
// it, a click on it works the alert and reaches nothing beneath, while the rest of the window takes
// clicks and, once focused there, keys.
TEST_F(HostInputTest, AnAlertOverAViewHoldsThatViewOnly) {
    auto bar = Button::buttonWithType(ButtonType::System);
    bar->setFrame(Rect(0, 0, 160, 44));
    window->addSubview(bar);
    int barTaps = 0;
    bar->addTarget([&](Control&) { ++barTaps; }, ControlEventTouchUpInside);
    auto address = TextField::create(Rect(160, 6, 150, 31));
    auto returns = std::make_shared<ReturnCounter>();
    address->setDelegate(returns);
    window->addSubview(address);
    auto page = Button::buttonWithType(ButtonType::System);
    page->setFrame(Rect(0, 44, 320, 436));
    window->addSubview(page);
    int pageTaps = 0;
    page->addTarget([&](Control&) { ++pageTaps; }, ControlEventTouchUpInside);
    auto delegate = std::make_shared<ClickedAlert>();
    auto alert = AlertView::create("", "sure?", delegate, std::string("Cancel"), {"OK"});
    // Set before `show`, so the alert is placed over the page from the start.
    alert->setShownOver(page);
    alert->show();
    run(0);

    ASSERT_EQ(Overlay::visible().size(), 1u);
    const auto layout = Overlay::visible().back().layout(window->bounds());
    // The page's centre is (160, 44 + 436 / 2) = (160, 262), while the window's is (160, 240), so
    // an alert centred on the window would fail here.
    EXPECT_EQ(centreOf(layout.panel), centreOf(page->frame()));
    click({5, 300});  // on the page beside the alert
    // This click is on the bar, outside the page, and accounts for its single tap; the wheel turn
    // at the same point must not add another.
    click({80, 22});
    input.wheel({80, 22}, 0, -1, false);
    run(0.5);
    EXPECT_EQ(pageTaps, 0);
    EXPECT_EQ(barTaps, 1);
    EXPECT_TRUE(alert->isVisible());

    click({235, 21});
    ASSERT_TRUE(address->isFirstResponder());
    EXPECT_TRUE(input.text("a.example"));
    EXPECT_TRUE(input.returnKey());
    EXPECT_EQ(address->text(), "a.example");
    EXPECT_EQ(returns->returns, 1);
    EXPECT_TRUE(alert->isVisible());
    // While the address field has focus it takes the keys, as Return just showed, so focus must go
    // before Escape can reach the alert.
    address->resignFirstResponder();
    EXPECT_TRUE(input.escape());  // with nothing focused, the alert takes the keys
    run(0);
    EXPECT_EQ(delegate->clicked, std::vector<long>{0});
    EXPECT_FALSE(alert->isVisible());
}

// Records the title of each button that answered an overlay.
class AnsweredTitles : public AlertViewDelegate, public ActionSheetDelegate {
public:
    std::vector<std::string> titles;
    void alertViewClickedButtonAtIndex(AlertView& alert, long index) override {
        titles.push_back(alert.buttonTitleAtIndex(index));
    }
    void actionSheetClickedButtonAtIndex(ActionSheet& sheet, long index) override {
        titles.push_back(sheet.buttonTitleAtIndex(index));
    }
};

// Return taps the front overlay's preferred button and Escape its cancel button, for every kind of
// overlay; neither reaches the focused field under it. A sheet has no preferred button, an alert
// without a cancel button answers no Escape: those stay up.
TEST_F(HostInputTest, ReturnAndEscapeAnswerTheFrontOverlay) {
    auto screen = ViewController::create();
    window->setRootViewController(screen);
    auto field = TextField::create(Rect(20, 20, 280, 31));
    auto returns = std::make_shared<ReturnCounter>();
    field->setDelegate(returns);
    screen->view()->addSubview(field);
    auto answered = std::make_shared<AnsweredTitles>();
    // Presents an alert controller whose actions note their titles in the same list the delegate
    // fills, so both kinds of overlay can be checked by one comparison. Each action holds its own
    // reference to `answered`.
    const auto controllerAlert = [&](AlertControllerStyle style,
                                     std::vector<std::pair<std::string, AlertActionStyle>> actions) {
        auto alert = AlertController::create("Album", "", style);
        for (const auto& action : actions) {
            alert->addAction(AlertAction::create(action.first, action.second, [answered](AlertAction& tapped) {
                answered->titles.push_back(tapped.title());
            }));
        }
        screen->presentViewController(alert, false);
    };
    const struct {
        std::string name;
        std::function<void()> show;
        // An empty value means the key has no button to tap: the input call returns false, no
        // title is noted and the overlay stays up.
        std::optional<std::string> onReturn, onEscape;
    } cases[] = {
        {"a name alert",
         [&] {
             auto alert = AlertView::create("Enter the file name", "", answered, std::string("Do not save"), {"Save"});
             alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
             alert->show();
         },
         "Save", "Do not save"},
        {"an error alert", [&] { AlertView::create("Error", "No receiver", answered, std::string("OK"))->show(); },
         "OK", "OK"},
        {"an alert without cancel",
         [&] {
             // With no cancel button, Return takes the first button and Escape finds nothing to
             // tap.
             AlertView::create("Host Control", "", answered, std::nullopt, {"Allow", "Deny"})->show();
         },
         "Allow", std::nullopt},
        {"an alert controller",
         [&] {
             controllerAlert(AlertControllerStyle::Alert,
                             {{"Cancel", AlertActionStyle::Cancel}, {"Create", AlertActionStyle::Default}});
         },
         "Create", "Cancel"},
        {"a destructive alert",
         [&] {
             // "Delete" comes first, yet Return must choose "Cancel": a destructive action is not
             // picked merely for its place.
             controllerAlert(AlertControllerStyle::Alert,
                             {{"Delete", AlertActionStyle::Destructive}, {"Cancel", AlertActionStyle::Cancel}});
         },
         "Cancel", "Cancel"},
        {"a controller sheet",
         [&] {
             controllerAlert(AlertControllerStyle::ActionSheet,
                             {{"Cancel", AlertActionStyle::Cancel}, {"Photos", AlertActionStyle::Default}});
         },
         std::nullopt, "Cancel"},
        {"an action sheet",
         [&] { ActionSheet::create("Send", answered, std::string("Cancel"), {}, {"Photos"})->showInView(window); },
         std::nullopt, "Cancel"},
    };
    for (const auto& c : cases) {
        // An answered overlay closes, so each kind is shown anew for each key.
        for (const bool escape : {false, true}) {
            SCOPED_TRACE(c.name + (escape ? ", Escape" : ", Return"));
            // Focus is restored for each round, so the field would be there to take Return if the
            // overlay let it through; the zero count of returns relies on this.
            ASSERT_TRUE(field->becomeFirstResponder());
            answered->titles.clear();
            c.show();
            run(1);
            ASSERT_EQ(Overlay::visible().size(), 1u);
            const auto& expected = escape ? c.onEscape : c.onReturn;
            EXPECT_EQ(escape ? input.escape() : input.returnKey(), expected.has_value());
            run(1);
            EXPECT_EQ(answered->titles, expected ? std::vector<std::string>{*expected} : std::vector<std::string>{});
            EXPECT_EQ(Overlay::visible().empty(), expected.has_value());
            EXPECT_EQ(returns->returns, 0);
            // What stays up is closed by its first button.
            if (!expected) {
                // The tap may note a title of its own, which does no harm because the list is
                // cleared at the start of the next round.
                input.buttonPressed(centreOf(Overlay::visible().back().layout(window->bounds()).buttons[0]), false);
                input.buttonReleased();
                run(1);
            }
            // A leftover overlay would spoil the next round, which expects exactly one, so the
            // test stops here instead of reporting errors that follow from it.
            ASSERT_TRUE(Overlay::visible().empty());
        }
    }
}

}  // namespace
