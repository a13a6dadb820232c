/*
 * Checks alerts through the calls their delegate receives and through what the test driver sees on
 * screen. Alerts are shown, the manual clock is advanced by 0 to run the turn that brings them up,
 * and then they are tapped, cancelled or dismissed by code. The recording delegate turns each
 * callback into a line of text, so one comparison covers the order of events, the button index and
 * whether the alert was still visible.
 */
#include "platform/core/ProgrammingError.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using plat::ui::AlertView;
using plat::ui::testing::ShownAlert;
using Lines = std::vector<std::string>;

// Each line reads title, event, index and visibility, as in "A willDismiss 1 visible". Sharing one
// delegate between alerts puts their events in a single sequence.
class RecordingAlertDelegate : public plat::ui::AlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(AlertView& alert, long index) override { add("clicked", alert, index); }
    void alertViewWillDismissWithButtonIndex(AlertView& alert, long index) override {
        add("willDismiss", alert, index);
    }
    void alertViewDidDismissWithButtonIndex(AlertView& alert, long index) override {
        add("didDismiss", alert, index);
        // The text is read in the last callback, which shows that the field outlives the alert's
        // time on screen.
        if (alert.alertViewStyle() == plat::ui::AlertViewStyle::PlainTextInput) {
            lines.push_back("text " + alert.textFieldAtIndex(0)->text());
        }
    }
    // The flag lets one delegate act first as if it had no cancel method and later as if it had
    // one.
    bool respondsToAlertViewCancel() const override { return handlesCancel; }
    // The cancel callback carries no index, so -1 stands in its line.
    void alertViewCancel(AlertView& alert) override { add("cancel", alert, -1); }

    void add(const std::string& event, AlertView& alert, long index) {
        lines.push_back(alert.title() + " " + event + " " + std::to_string(index) +
                        (alert.isVisible() ? " visible" : " hidden"));
    }
    Lines lines;
    bool handlesCancel = false;
};

using AlertViewTest = UiFixture;

TEST_F(AlertViewTest, ButtonsAreNumberedFromTheCancelButton) {
    auto withCancel = AlertView::create("T", "M", {}, "Cancel", {"Save", "Delete"});
    EXPECT_EQ(withCancel->buttonTitles(), (Lines{"Cancel", "Save", "Delete"}));
    EXPECT_EQ(withCancel->cancelButtonIndex(), 0);
    EXPECT_EQ(withCancel->firstOtherButtonIndex(), 1);
    // Three buttons hold 0 to 2, so the added one gets 3, the number the call returns.
    EXPECT_EQ(withCancel->addButtonWithTitle("More"), 3);

    auto withoutCancel = AlertView::create("T", "M", {}, std::nullopt, {"OK"});
    // Without a cancel button its index is -1, the other buttons start at 0, and a title asked for
    // past the end is empty.
    EXPECT_EQ(withoutCancel->cancelButtonIndex(), -1);
    EXPECT_EQ(withoutCancel->firstOtherButtonIndex(), 0);
    EXPECT_EQ(withoutCancel->buttonTitleAtIndex(1), "");
}

TEST_F(AlertViewTest, DismissByCodeSkipsClickedWhileATapSendsClickedFirst) {
    auto delegate = std::make_shared<RecordingAlertDelegate>();
    auto dismissed = AlertView::create("A", "", delegate, "Cancel", {"OK"});
    auto tapped = AlertView::create("B", "", delegate, "Cancel", {"OK"});
    dismissed->show();
    tapped->show();
    clock.advance(0);

    dismissed->dismissWithClickedButtonIndex(1, true);
    // The first alert is gone as soon as the call returns, although it was asked to animate; no
    // clock step is needed.
    ASSERT_EQ(driver.alertViews(), std::vector<std::shared_ptr<AlertView>>{tapped});
    EXPECT_TRUE(driver.tapAlertButton("OK"));

    EXPECT_EQ(delegate->lines, (Lines{"A willDismiss 1 visible", "A didDismiss 1 hidden", "B clicked 1 visible",
                                      "B willDismiss 1 visible", "B didDismiss 1 hidden"}));
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_FALSE(driver.tapAlertButton(0));  // nothing left to tap

    dismissed->dismissWithClickedButtonIndex(0, false);  // no longer shown: nothing happens
    // The count stays at two lines for A and three for B.
    EXPECT_EQ(delegate->lines.size(), 5u);
}

TEST_F(AlertViewTest, TextInputAlertHandsItsDelegateTheTypedText) {
    auto delegate = std::make_shared<RecordingAlertDelegate>();
    auto alert = AlertView::create("Name", "", delegate, "Cancel", {"Save"});
    alert->setAlertViewStyle(plat::ui::AlertViewStyle::PlainTextInput);
    alert->show();
    clock.advance(0);

    EXPECT_TRUE(driver.typeIntoAlertField(0, "Trip"));
    EXPECT_TRUE(driver.tapAlertButton("Save"));
    EXPECT_EQ(delegate->lines,
              (Lines{"Name clicked 1 visible", "Name willDismiss 1 visible", "Name didDismiss 1 hidden", "text Trip"}));
    // The plain style has a single field, so index 1 is a programming error rather than a null
    // result.
    EXPECT_THROW(alert->textFieldAtIndex(1), plat::ProgrammingError);

    // This alert is never shown: its fields exist once the style is set, and just the second hides
    // its text.
    auto login = AlertView::create("Login", "", {}, "Cancel");
    login->setAlertViewStyle(plat::ui::AlertViewStyle::LoginAndPasswordInput);
    EXPECT_FALSE(login->textFieldAtIndex(0)->isSecureTextEntry());
    EXPECT_TRUE(login->textFieldAtIndex(1)->isSecureTextEntry());
}

// The system's cancel goes to alertViewCancel when the delegate has it, else taps the cancel button.
TEST_F(AlertViewTest, CancelUsesTheDelegatesCancelOrTheCancelButton) {
    auto delegate = std::make_shared<RecordingAlertDelegate>();
    auto plain = AlertView::create("A", "", delegate, "Cancel", {"OK"});
    plain->show();
    clock.advance(0);
    // With the flag off, cancelling acts as a tap on button 0, clicked callback included.
    plain->cancel();
    delegate->handlesCancel = true;
    auto handled = AlertView::create("B", "", delegate, "Cancel", {"OK"});
    handled->show();
    clock.advance(0);
    // With the flag on, the cancel callback takes the place of clicked; the dismissal still
    // reports index 0.
    handled->cancel();

    EXPECT_EQ(delegate->lines, (Lines{"A clicked 0 visible", "A willDismiss 0 visible", "A didDismiss 0 hidden",
                                      "B cancel -1 visible", "B willDismiss 0 visible", "B didDismiss 0 hidden"}));
    EXPECT_TRUE(driver.alerts().empty());
}

TEST_F(AlertViewTest, ShownAlertsBecomeVisibleOnTheNextTurnInOrder) {
    auto first = AlertView::create("First", "one", {}, "OK");
    auto second = AlertView::create("Second", "two", {}, "Cancel", {"Go"});
    first->show();
    second->show();
    second->show();  // already shown: no second copy
    // Showing only queues the alert, so neither the alert nor the driver reports it before the
    // next turn.
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(driver.alerts().empty());

    clock.advance(0);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(driver.alerts(),
              (std::vector<ShownAlert>{{"First", "one", {"OK"}}, {"Second", "two", {"Cancel", "Go"}}}));

    // An index past the front alert's two buttons taps nothing and leaves both alerts up.
    EXPECT_FALSE(driver.tapAlertButton(5));
    EXPECT_TRUE(driver.tapAlertButton(1));  // the front alert is the last shown
    EXPECT_EQ(driver.alerts(), (std::vector<ShownAlert>{{"First", "one", {"OK"}}}));
}

}  // namespace
