/*
 * Plays action sheets, alert controllers and popovers on a simulated screen and compares the
 * callbacks they send with expected lines, in order and at set times. A test shows a root
 * controller, presents a dialog, moves the clock with after() or clock.advance(), then acts
 * through the driver as a user would. Presentation takes effect only once the clock has run, so a
 * driver tap issued straight after presenting finds nothing. Delegates and controllers note their
 * calls as they come, which lets one comparison check presence, order and index together.
 */
#include "platform/core/ProgrammingError.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using plat::ui::ActionSheet;
using plat::ui::AlertAction;
using plat::ui::AlertActionStyle;
using plat::ui::AlertController;
using plat::ui::AlertControllerStyle;

// Stores a call as its event name and button index, such as "clicked 0". Lines from several
// showings pile up in the same vector, so a test that shows a sheet twice has to clear it in
// between.
class RecordingSheetDelegate : public plat::ui::ActionSheetDelegate {
public:
    void actionSheetClickedButtonAtIndex(ActionSheet&, long index) override { add("clicked", index); }
    void actionSheetWillDismissWithButtonIndex(ActionSheet&, long index) override { add("willDismiss", index); }
    void actionSheetDidDismissWithButtonIndex(ActionSheet&, long index) override { add("didDismiss", index); }
    void add(const std::string& event, long index) { lines.push_back(event + " " + std::to_string(index)); }
    Lines lines;
};

class DialogTest : public ScreenFixture {
protected:
    // Pins the idiom on the shared DeviceInfo before the test body builds any controller. The
    // override calls no base SetUp, so setup added to a base fixture's SetUp would not run for
    // these tests.
    void SetUp() override { plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad); }
};

TEST_F(DialogTest, ActionSheetDismissedByCodeSkipsClickedWhileATapSendsBoth) {
    auto tabs = plat::ui::TabBarController::create();
    tabs->setViewControllers({controller("A")});
    showRoot(tabs);
    auto delegate = std::make_shared<RecordingSheetDelegate>();
    auto sheet = ActionSheet::create("More", delegate);
    sheet->addButtonWithTitle("Save To Camera Roll");
    // The inner call returns the index of the button it adds, and that becomes the cancel index.
    // Save To Camera Roll was added first, so it is button 0 in the lines expected below.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle("Cancel"));

    sheet->showFromTabBar(tabs->tabBar());
    EXPECT_FALSE(sheet->isVisible());  // from the next turn
    after(0);
    EXPECT_EQ(sheet->shownIn(), tabs->tabBar());
    // A dismissal from code names a button without tapping it, so the delegate hears will and did
    // but no clicked. Both lines are expected as soon as the call returns, with no clock step in
    // between.
    sheet->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(delegate->lines, (Lines{"willDismiss 0", "didDismiss 0"}));
    EXPECT_TRUE(driver.actionSheets().empty());

    // The same sheet object is shown a second time. Without the clear, the two earlier lines would
    // precede the three that the tap adds.
    delegate->lines.clear();
    sheet->showInView(tabs->view());
    after(0);
    EXPECT_TRUE(driver.tapSheetButton("Save To Camera Roll"));
    EXPECT_EQ(delegate->lines, (Lines{"clicked 0", "willDismiss 0", "didDismiss 0"}));
    EXPECT_FALSE(driver.tapSheetButton("Cancel"));  // nothing shown any more

    // The button order differs from the argument order: destructive first, then the others, cancel
    // last. With two other titles that gives Delete 0, One 1, Two 2 and Cancel 3.
    auto made = ActionSheet::create("T", {}, "Cancel", "Delete", {"One", "Two"});
    EXPECT_EQ(made->buttonTitles(), (Lines{"Delete", "One", "Two", "Cancel"}));
    EXPECT_EQ(made->destructiveButtonIndex(), 0);
    EXPECT_EQ(made->cancelButtonIndex(), 3);
}

TEST_F(DialogTest, AlertControllerRunsTheHandlerAfterTheDismissalWithTheTypedTitle) {
    auto p = controller("P");
    showRoot(p);
    auto alert = AlertController::create("New Album", "Enter a name", AlertControllerStyle::Alert);
    alert->addTextFieldWithConfigurationHandler([](plat::ui::TextField& field) { field.setPlaceholder("Title"); });
    alert->addAction(AlertAction::create("Cancel", AlertActionStyle::Cancel));
    // The handler notes whether p still presents something, which shows if it ran before or after
    // the dismissal. It captures the local alert by reference and holds no shared pointer of its
    // own, so the alert is not kept alive by its own action.
    alert->addAction(AlertAction::create("Create", AlertActionStyle::Default, [&](AlertAction& action) {
        lines.push_back(action.title() + " " + alert->textFields()[0]->text() + " presented " +
                        (p->presentedViewController() ? "yes" : "no"));
    }));
    // An alert takes one Cancel action at most; a second is a programming error and throws.
    EXPECT_THROW(alert->addAction(AlertAction::create("Stop", AlertActionStyle::Cancel)), plat::ProgrammingError);

    p->presentViewController(alert, true);
    EXPECT_FALSE(driver.tapAlertAction("Create"));  // not on screen yet
    after(0.3);
    EXPECT_EQ(alert->textFields()[0]->placeholder(), "Title");
    EXPECT_TRUE(driver.typeIntoAlertField(0, "Trip"));
    EXPECT_TRUE(driver.tapAlertAction("Create"));
    EXPECT_FALSE(driver.tapAlertAction("Cancel"));  // one tap per showing
    // The handler waits for the dismissal, which takes 0.3 s from the tap: nothing at 0.29, and
    // the line at 0.29 + 0.01 = 0.30.
    EXPECT_EQ(after(0.29), Lines{});
    EXPECT_EQ(after(0.01), Lines{"Create Trip presented no"});
    EXPECT_EQ(driver.topController(), p);

    auto sheet = AlertController::create("", "", AlertControllerStyle::ActionSheet);
    // Text fields belong to the Alert style; the ActionSheet style throws when asked for one.
    EXPECT_THROW(sheet->addTextFieldWithConfigurationHandler(), plat::ProgrammingError);
}

// Serves both popover interfaces with one counter, so the total runs on through the test: 1 after
// the popover controller's tap, 2 after the presented controller's.
class RecordingPopoverDelegate : public plat::ui::PopoverControllerDelegate,
                                 public plat::ui::PopoverPresentationControllerDelegate {
public:
    void popoverControllerDidDismissPopover(plat::ui::PopoverController&) override { ++dismissed; }
    void popoverPresentationControllerDidDismissPopover(plat::ui::PopoverPresentationController&) override {
        ++dismissed;
    }
    int dismissed = 0;
};

// A popover's content shows in the window's next frame and is gone from the next frame after it
// closes, while its disappearance calls come when the transition ends.
TEST_F(DialogTest, PopoverClosedByATapOutsideTellsItsDelegateOnceAndByCodeNever) {
    auto p = controller("P");
    showRoot(p);
    p->view()->setBackgroundColor(plat::Color::redColor());
    auto delegate = std::make_shared<RecordingPopoverDelegate>();
    auto content = controller("picker");
    content->setPreferredContentSize({320, 400});
    auto popover = plat::ui::PopoverController::create(content);
    popover->setDelegate(delegate);
    // The middle of the popover's expected frame: 0 + 320 / 2 = 160 and 80 + 400 / 2 = 280. The
    // page behind is red and the content blue, so this one pixel tells which of them is on top.
    const plat::ui::Point inside{160, 280};

    popover->presentPopoverFromRect(plat::ui::Rect(100, 50, 40, 30), p->view(), plat::ui::PopoverArrowDirectionAny,
                                    true);
    content->view()->setBackgroundColor(plat::Color::blueColor());
    clock.advance(kFrame);
    EXPECT_EQ(drawnColour(inside), 0x0000FFu);
    // The lines include viewDidLoad from before the frame step, since clock.advance() moves time
    // without collecting them.
    EXPECT_EQ(after(0.3), (Lines{"picker viewDidLoad", "picker viewWillAppear", "picker viewDidAppear"}));
    EXPECT_TRUE(popover->isPopoverVisible());
    // The source rectangle ends at y = 50 + 30 = 80, where the popover starts. Centred on the
    // rectangle's middle, x = 120, a width of 320 would start at -40, so it is moved to 0.
    EXPECT_EQ(popover->frame(), plat::ui::Rect(0, 80, 320, 400));  // below the rectangle, kept on screen
    EXPECT_EQ(popover->popoverArrowDirection(), plat::ui::PopoverArrowDirectionUp);

    EXPECT_TRUE(driver.tapOutsidePopover());
    EXPECT_FALSE(driver.tapOutsidePopover());  // gone at once
    clock.advance(kFrame);
    EXPECT_EQ(drawnColour(inside), 0xFF0000u) << "the closing popover still shows";
    EXPECT_EQ(after(0.3), (Lines{"picker viewWillDisappear", "picker viewDidDisappear"}));
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(delegate->dismissed, 1);

    popover->presentPopoverFromRect(plat::ui::Rect(100, 50, 40, 30), p->view(), plat::ui::PopoverArrowDirectionAny,
                                    false);
    after(kFrame);
    EXPECT_EQ(drawnColour(inside), 0x0000FFu) << "shown again";
    // Presents again while the animated close is still running. The end of that close must not
    // remove the new showing, so the pixel is checked after one frame and again 0.3 s later.
    popover->dismissPopoverAnimated(true);
    popover->presentPopoverFromRect(plat::ui::Rect(100, 50, 40, 30), p->view(), plat::ui::PopoverArrowDirectionAny,
                                    false);
    after(kFrame);
    EXPECT_EQ(drawnColour(inside), 0x0000FFu) << "shown again while closing";
    after(0.3);
    EXPECT_EQ(drawnColour(inside), 0x0000FFu) << "the earlier close took it away";
    popover->dismissPopoverAnimated(false);
    after(0);
    EXPECT_FALSE(content->view()->superview());
    // Two dismissals from code have run since the tap outside, and the count has stayed at 1.
    EXPECT_EQ(delegate->dismissed, 1);

    // A controller presented as a popover closes the same way.
    auto presented = controller("sheet");
    presented->setModalPresentationStyle(plat::ui::ModalPresentationStyle::Popover);
    presented->popoverPresentationController()->setSourceView(p->view());
    presented->popoverPresentationController()->setSourceRect(plat::ui::Rect(600, 10, 40, 30));
    presented->popoverPresentationController()->setDelegate(delegate);
    p->presentViewController(presented, false);
    after(0);
    // The source rectangle ends at y = 10 + 30 = 40, and the content starts right below it.
    EXPECT_EQ(presented->view()->frame().y(), 40);
    EXPECT_TRUE(driver.tapOutsidePopover());
    after(0.3);
    EXPECT_EQ(delegate->dismissed, 2);
    EXPECT_EQ(driver.topController(), p);
    // Only the root view may remain in the window; a view left behind by the closed popover would
    // make the lists differ.
    EXPECT_EQ(window->subviews(), std::vector<std::shared_ptr<plat::ui::View>>{p->view()});
}

}  // namespace
