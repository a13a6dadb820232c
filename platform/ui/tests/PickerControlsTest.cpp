// The small pickers of the app's palettes: the undo manager behind a window's views, the radio
// set that keeps one button selected, and segments that show pictures.

#include "platform/ui/Button.h"
#include "platform/ui/RadioButtonSetController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/UndoManager.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace plat::ui;

// Keeps the reported indexes in call order, so a test can tell a missing report from a doubled
// one. The controller argument is dropped, so one object should serve one set only.
class PickedIndexes : public RadioButtonSetControllerDelegate {
public:
    void radioButtonSetController(RadioButtonSetController&, unsigned long index) override { picked.push_back(index); }
    std::vector<unsigned long> picked;
};

class PickerControls : public UiFixture {
protected:
    void SetUp() override { window->makeKeyAndVisible(); }
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 480});
};

TEST_F(PickerControls, UndoRunsTheNewestActionOfALiveTargetOnce) {
    auto& manager = *window->undoManager();
    EXPECT_EQ(window->undoManager().get(), &manager);  // one per window
    EXPECT_FALSE(manager.canUndo());
    manager.undo();  // nothing to do

    std::vector<std::string> ran;
    auto kept = std::make_shared<int>(0);
    auto gone = std::make_shared<int>(0);
    // Both actions write to a local of this test, while the manager belongs to a window that
    // outlives the test body.
    manager.registerUndoWithTarget(kept, [&ran] { ran.push_back("first"); });
    manager.registerUndoWithTarget(gone, [&ran] { ran.push_back("gone"); });
    // The newest action now has a dead target. The single undo below has to pass over it and still
    // run "first" in the same call, which leaves nothing to undo.
    gone.reset();
    EXPECT_TRUE(manager.canUndo());
    manager.undo();
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    EXPECT_FALSE(manager.canUndo());
    manager.undo();
    // The size is still 1: an action that has run is used up, and undo on an empty manager does
    // nothing.
    EXPECT_EQ(ran.size(), 1u);

    manager.registerUndoWithTarget(kept, [&ran] { ran.push_back("second"); });
    manager.removeAllActionsWithTarget(kept);
    EXPECT_FALSE(manager.canUndo());
}

TEST_F(PickerControls, RadioSetKeepsOneSelectedAndReportsOnlyTaps) {
    std::vector<std::shared_ptr<Button>> buttons;
    for (int i = 0; i < 3; ++i) {
        // The buttons start at x 10, 70 and 130 and are 50 wide, so there are 10 points between
        // them and a tap hits just one.
        buttons.push_back(Button::create({10.0 + 60 * i, 10, 50, 50}));
        window->addSubview(buttons.back());
    }
    auto delegate = std::make_shared<PickedIndexes>();
    RadioButtonSetController set;
    set.setDelegate(delegate);
    set.setButtons(buttons);
    EXPECT_EQ(set.selectedIndex(), RadioButtonSetController::kNoSelection);

    // A selection made in code marks the button but is not reported. Checking the list before the
    // tap matters, since the check after it expects exactly one entry.
    set.setSelectedIndex(2);
    EXPECT_TRUE(buttons[2]->isSelected());
    EXPECT_TRUE(delegate->picked.empty());

    driver.tap(buttons[1]);
    EXPECT_EQ(set.selectedIndex(), 1);
    EXPECT_EQ(delegate->picked, std::vector<unsigned long>{1});
    EXPECT_FALSE(buttons[2]->isSelected());
    EXPECT_TRUE(buttons[1]->isSelected());

    // Index 7 is past the last button, 2. It clears the selection instead of being ignored, so
    // button 1 is released too.
    set.setSelectedIndex(7);
    EXPECT_EQ(set.selectedIndex(), RadioButtonSetController::kNoSelection);
    EXPECT_FALSE(buttons[1]->isSelected());
}

TEST_F(PickerControls, RadioSetGoneBeforeItsButtonsReportsNothing) {
    auto button = Button::create({10, 10, 50, 50});
    window->addSubview(button);
    auto delegate = std::make_shared<PickedIndexes>();
    {
        // The scope ends the controller while its button and the delegate live on. The delegate is
        // held outside, so the empty list shows that the tap reached no dead controller's report,
        // not that the delegate had gone.
        RadioButtonSetController set;
        set.setDelegate(delegate);
        set.setButtons({button});
    }
    driver.tap(button);
    EXPECT_TRUE(delegate->picked.empty());
}

TEST_F(PickerControls, SegmentPicturesFollowTheirSegments) {
    auto control = SegmentedControl::create({"a", "b"}, {0, 0, 200, 40});
    auto picture = std::make_shared<const plat::Image>(8, 8);
    control->setImage(picture, 1);
    control->setImage(picture, 5);  // no such segment
    // Inserting at 0 moves "a" to 1 and "b" to 2, so the picture set at 1 is now found at 2. Index
    // 3 is past the three segments and answers null.
    control->insertSegmentWithTitle("first", 0);
    EXPECT_EQ(control->imageForSegmentAtIndex(0), nullptr);
    EXPECT_EQ(control->imageForSegmentAtIndex(2), picture);
    EXPECT_EQ(control->imageForSegmentAtIndex(3), nullptr);
    control->removeAllSegments();
    control->insertSegmentWithTitle("again", 0);
    EXPECT_EQ(control->imageForSegmentAtIndex(0), nullptr);
}

}  // namespace
