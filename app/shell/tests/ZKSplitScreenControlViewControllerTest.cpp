// The split-screen screen against a whole fake dongle on loopback behind the real dongle
// transmitter: choosing a layout, the receiver's confirmation or refusal, the display being off,
// and an answer that comes after the screen closed.

#include "app/receivers/ZKProjectorDevice.h"
#include "app/shell/ZKAppDelegate.h"
#include "app/shell/ZKSplitScreenControlViewController.h"
#include "app/shell/tests/DongleScreenFixture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"

#include <gtest/gtest.h>

namespace {

using support::FakeProjector;
using Button = std::shared_ptr<plat::ui::Button>;

// Picks the split requests out of the frames the fake projector received; requests() reads such a
// frame's words 1 and 2 as number and position.
constexpr uint32_t kSplitRequestTag = 6;

// Runs the screen, the transmitter and the fake projector together. A test that needs the receiver
// calls startDisplay() before open(), taps a button, waits with settle() for the request to arrive
// and then sends the answer itself.
class SplitScreenTest : public DongleScreenFixture {
protected:
    SplitScreenTest() {
        ZKAppDelegate::create()->registerUserDefault();
        // Must come before open(), which looks the storyboard up by name.
        ZKSplitScreenControlViewController::registerStoryboard();
        showWindow();
    }

    // Opens the receiver's display and waits for its start.
    void startDisplay() {
        auto projector = ZKProjectorDevice::create();
        projector->setIpAddress("127.0.0.1");
        projector->setProtocolVersion("2");
        record->setProjector(projector);
        // The callback shares the flag instead of referring to a local: when a wait below fails,
        // ASSERT_TRUE returns from here while the callback may still be held elsewhere.
        auto started = std::make_shared<bool>(false);
        transmitter->startWifi([started] { *started = true; }, [](const auto&) {}, [] {}, plat::Value());
        ASSERT_TRUE(settle([&] { return *started; }));
        ASSERT_TRUE(transmitter->isWIFIDisplayOn());
        // The display's own opening request goes on the same channel; it may land after the start.
        ASSERT_TRUE(settle([&] { return dongle.projector().framesWithTag(kSplitRequestTag).size() == 1; }));
        // Makes requests() skip the opening request, so the first one a tap causes counts as
        // number 1.
        m_openingRequests = 1;
        // Set only after the opening request has arrived. From here on an answer comes when a test
        // calls sendSplitAnswer(), which lets it look at the screen between request and answer.
        dongle.projector().setSplitAnswer(FakeProjector::SplitAnswer::Silent);
    }
    // Presents the screen in a navigation controller, as the main screen opens a feature.
    std::shared_ptr<ZKSplitScreenControlViewController> open() {
        auto screen = std::dynamic_pointer_cast<ZKSplitScreenControlViewController>(
            plat::ui::Storyboard::storyboardWithName(ZKSplitScreenControlViewController::kStoryboardName)
                ->instantiateInitialViewController());
        // The fixture holds the controller too, so dismissing alone does not free the screen; a
        // test that wants it gone must also reset this pointer.
        navigation = plat::ui::NavigationController::create(screen);
        root->presentViewController(navigation, false);
        clock.advance(0);
        return screen;
    }
    // The split requests the projector channel received after the display opened, as (number, position).
    std::vector<std::pair<uint32_t, uint32_t>> requests() {
        // The list is rebuilt from all frames at each call and grows through the test, so callers
        // wait for a total: 1 after the first tap, 2 after the second.
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        const auto frames = dongle.projector().framesWithTag(kSplitRequestTag);
        for (size_t i = m_openingRequests; i < frames.size(); ++i) {
            pairs.emplace_back(frames[i].words[1], frames[i].words[2]);
        }
        return pairs;
    }
    // One flag per button in the order of allButtons(), to be compared whole with allOn or allOff.
    static std::vector<bool> enabled(const ZKSplitScreenControlViewController& screen) {
        std::vector<bool> states;
        for (const auto& button : screen.allButtons()) {
            states.push_back(button->isEnabled());
        }
        return states;
    }
    // Collects every selected button instead of stopping at the first, so comparing with a
    // one-element list also proves that no earlier button stayed lit.
    static std::vector<Button> selected(const ZKSplitScreenControlViewController& screen) {
        std::vector<Button> found;
        for (const auto& button : screen.allButtons()) {
            if (button->isSelected()) {
                found.push_back(button);
            }
        }
        return found;
    }

    std::shared_ptr<plat::ui::NavigationController> navigation;
    // Stays 0 in tests that never start the display.
    size_t m_openingRequests = 0;
    // Seven is the number of buttons. Vector equality compares lengths as well, so a button added
    // to the screen fails these comparisons until the count here follows.
    const std::vector<bool> allOn = std::vector<bool>(7, true), allOff = std::vector<bool>(7, false);
};

// Each pass starts from the state the previous one left, with another button lit, so it also shows
// that the selection moves.
TEST_F(SplitScreenTest, EachButtonAsksForItsPairAndTheConfirmedOneLightsUp) {
    startDisplay();
    auto screen = open();
    EXPECT_EQ(screen->navigationItem().title(), "Split Screen");
    EXPECT_TRUE(screen->navigationItem().rightBarButtonItems().empty());
    EXPECT_EQ(screen->allButtons().size(), 7u);
    // The number is the count of parts the picture is split into, and the position counts them
    // from 1, row by row: 4,3 is the bottom left quarter.
    const struct {
        Button button;
        uint32_t number, position;
    } cases[] = {{screen->fullScreenButton(), 1, 1},     {screen->duoLeftButton(), 2, 1},
                 {screen->duoRightButton(), 2, 2},       {screen->quadTopLeftButton(), 4, 1},
                 {screen->quadTopRightButton(), 4, 2},   {screen->quadBottomLeftButton(), 4, 3},
                 {screen->quadBottomRightButton(), 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + "," + std::to_string(c.position));
        // Taken before the tap because requests accumulate over the loop: in the third pass it is
        // 2 and the wait is for 3.
        const auto before = requests().size();
        driver.tap(c.button);
        // Checked without settle(), so the buttons must be disabled by the tap itself, before any
        // answer; a second choice cannot be tapped while one is pending.
        EXPECT_EQ(enabled(*screen), allOff);
        ASSERT_TRUE(settle([&] { return requests().size() == before + 1; }));
        EXPECT_EQ(requests().back(), std::make_pair(c.number, c.position));
        dongle.projector().sendSplitAnswer(true, c.number, c.position);
        // Enabled buttons are the sign that the answer has reached the screen, so the selection is
        // read only after this wait.
        ASSERT_TRUE(settle([&] { return enabled(*screen) == allOn; }));
        EXPECT_EQ(selected(*screen), std::vector<Button>{c.button});
    }
}

TEST_F(SplitScreenTest, TheReceiversAnswerDecides) {
    startDisplay();
    auto screen = open();
    driver.tap(screen->fullScreenButton());
    ASSERT_TRUE(settle([&] { return requests().size() == 1; }));
    // The request was 1,1 and the answer names 4,3. The bottom left button must light, which shows
    // that the selection follows the answer and not the tap.
    dongle.projector().sendSplitAnswer(true, 4, 3);  // another pair than asked
    ASSERT_TRUE(settle([&] { return enabled(*screen) == allOn; }));
    EXPECT_EQ(selected(*screen), std::vector<Button>{screen->quadBottomLeftButton()});

    driver.tap(screen->duoLeftButton());
    ASSERT_TRUE(settle([&] { return requests().size() == 2; }));
    // A refusal gives the buttons back but leaves the selection alone: 4,3 stays lit and the
    // refused 2,1 does not replace it.
    dongle.projector().sendSplitAnswer(false, 2, 1);
    ASSERT_TRUE(settle([&] { return enabled(*screen) == allOn; }));
    EXPECT_EQ(selected(*screen), std::vector<Button>{screen->quadBottomLeftButton()});

    // Shown again, the screen lights the pair the transmitter keeps.
    root->dismissViewControllerAnimated(false);
    clock.advance(0);
    // The display is still on, so the buttons are enabled without a new request or answer.
    screen = open();
    EXPECT_EQ(enabled(*screen), allOn);
    EXPECT_EQ(selected(*screen), std::vector<Button>{screen->quadBottomLeftButton()});
}

// Neither the mapping nor the highlight needs a running display, so startDisplay() is left out.
TEST_F(SplitScreenTest, PairsAndTheirButtons) {
    auto screen = open();
    // With number 1 the position is ignored, so 0 and 9 still give the full screen button. Number
    // 2 takes positions 1 and 2, number 4 takes 1 to 4, and other pairs give null.
    const struct {
        uint64_t number, position;
        Button button;
    } cases[] = {{1, 1, screen->fullScreenButton()},
                 {1, 0, screen->fullScreenButton()},
                 {1, 9, screen->fullScreenButton()},
                 {2, 1, screen->duoLeftButton()},
                 {2, 2, screen->duoRightButton()},
                 {2, 3, nullptr},
                 {4, 1, screen->quadTopLeftButton()},
                 {4, 4, screen->quadBottomRightButton()},
                 {4, 0, nullptr},
                 {4, 5, nullptr},
                 {3, 1, nullptr},
                 {0, 0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + "," + std::to_string(c.position));
        EXPECT_EQ(screen->correspondingButtonOfScreen(c.number, c.position), c.button);
        // Lights a button that none of the cases expects, so the next call has something to clear.
        // For a pair without a button, such as 2,3, the null must leave nothing selected.
        screen->createSpotlightOnButton(screen->quadTopRightButton());
        screen->createSpotlightOnButton(screen->correspondingButtonOfScreen(c.number, c.position));
        EXPECT_EQ(selected(*screen), c.button ? std::vector<Button>{c.button} : std::vector<Button>{});
    }
}

TEST_F(SplitScreenTest, WithTheDisplayOffEveryButtonIsDisabled) {
    auto screen = open();
    EXPECT_EQ(enabled(*screen), allOff);
    EXPECT_TRUE(selected(*screen).empty());
}

// The request is still unanswered when the screen goes, so the answer finds the transmitter alive
// and its asker gone.
TEST_F(SplitScreenTest, AnAnswerAfterTheScreenClosedDoesNothing) {
    startDisplay();
    std::weak_ptr<ZKSplitScreenControlViewController> weak;
    {
        // The block limits the local pointer's life. With the dismissal and the reset of
        // navigation, the test gives up all its own holds on the screen.
        auto screen = open();
        weak = screen;
        driver.tap(screen->duoRightButton());
        ASSERT_TRUE(settle([&] { return requests().size() == 1; }));
        root->dismissViewControllerAnimated(false);
        navigation.reset();
    }
    clock.advance(1);
    // Fails if something, such as a callback waiting for the answer, still owns the screen; the
    // rest would then not test a closed one.
    ASSERT_TRUE(weak.expired());
    dongle.projector().sendSplitAnswer(true, 2, 2);
    // Waiting for the transmitter to take over position 2 proves that the answer was handled, not
    // merely that it has yet to arrive.
    ASSERT_TRUE(settle([&] { return transmitter->screenPosition() == 2; }));
    // Gives work that the answer may have left for later a chance to run while the test can still
    // notice it.
    clock.advance(1);
}

}  // namespace
