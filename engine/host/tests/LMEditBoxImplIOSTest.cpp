// The native half of an engine edit box: its length rule, what it reports while the user types
// and when editing ends, and the field it makes.

#include "engine/host/LMEditBoxImplIOS_objc.h"
#include "engine/host/tests/RecordingEditBoxOwner.h"
#include "platform/core/ManualClock.h"
#include "platform/ui/Driver.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace lumo2d::ui {
namespace {

using ::testing::ElementsAre;
using testing::RecordingEditBoxOwner;

class HandsetEditBox : public ::testing::Test {
protected:
    // The new owner replaces and destroys the previous one, so a box from an earlier make() must
    // be gone by then: it was handed only a raw pointer. In the loops below each box goes out of
    // scope at the end of its round.
    std::shared_ptr<LMEditBoxImplIOS_objc> make(int maxLength) {
        owner = std::make_unique<RecordingEditBoxOwner>(maxLength);
        auto impl = LMEditBoxImplIOS_objc::create(plat::ui::Rect(10, 10, 200, 30), owner.get());
        // The owner's getText() reads this field, so without the link the reported texts would be
        // empty.
        owner->field = impl->textField();
        return impl;
    }

    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
    std::unique_ptr<RecordingEditBoxOwner> owner;
};

// A change is judged by the length it would give: current units minus the replaced range plus the
// replacement. Replacing two of "abcde" by "xy" gives 5 - 2 + 2 = 5 and passes. The emoji is a
// surrogate pair, so 4 + 2 = 6 is refused and 3 + 2 = 5 fits. A limit of -1 means none.
TEST_F(HandsetEditBox, RefusesChangesPastTheMaximumLengthInUtf16Units) {
    struct Case {
        const char* name;
        int maxLength;
        std::string text;
        // Location and length: {5, 0} inserts at the end, {1, 2} covers "bc".
        plat::ui::Range range;
        std::string replacement;
        bool accepted;
    };
    const Case cases[] = {
        {"sixth character", 5, "abcde", {5, 0}, "f", false},
        {"two replaced by two", 5, "abcde", {1, 2}, "xy", true},
        {"paste past the limit", 5, "abc", {3, 0}, "def", false},
        {"paste up to the limit", 5, "abc", {3, 0}, "de", true},
        {"emoji counts two", 5, "abcd", {4, 0}, "\U0001F600", false},
        {"emoji fits", 5, "abc", {3, 0}, "\U0001F600", true},
        {"no limit", -1, "abcdefghij", {10, 0}, "klmnop", true},
    };
    for (const Case& c : cases) {
        auto impl = make(c.maxLength);
        impl->textField()->setText(c.text);
        // Asks the delegate method directly, so what is tested is its verdict, not a change of the
        // field's text.
        EXPECT_EQ(impl->textField(*impl->textField(), c.range, c.replacement), c.accepted) << c.name;
    }
}

TEST_F(HandsetEditBox, ReportsEachAcceptedEditWithTheOwnersText) {
    auto impl = make(5);
    impl->openKeyboard();
    ASSERT_TRUE(impl->isEditState());
    // Drops the editingDidBegin that openKeyboard() caused.
    owner->calls.clear();

    driver.type("abc");
    driver.paste("def");  // would make 6: refused whole
    // Down to two units, so the emoji then makes 4 and the first z makes 5.
    driver.backspace();
    driver.paste("\U0001F600");
    driver.type("zz");  // the second would make 6

    EXPECT_THAT(owner->calls,
                ElementsAre("textDidChange a", "textDidChange ab", "textDidChange abc", "textDidChange ab",
                            "textDidChange ab\U0001F600", "textDidChange ab\U0001F600z"));
    EXPECT_EQ(impl->textField()->text(), "ab\U0001F600z");
    EXPECT_EQ(owner->wrongBoxes, 0);

    // Edits at the caret and over a selection are reported the same way.
    owner->calls.clear();
    using Key = plat::ui::View::EditKey;
    // Deleting forward from the start removes the a; the two moves then pass the b and the whole
    // emoji, so Y lands before the z. The moves alone report nothing.
    for (Key key : {Key::home, Key::deleteForward, Key::right, Key::right}) {
        driver.pressKey(key);
    }
    driver.type("Y");
    // The field is full, but replacing the whole selection gives 5 - 5 + 1 = 1 unit, so the q is
    // accepted.
    driver.pressKey(Key::selectAll);
    driver.type("q");
    EXPECT_THAT(owner->calls,
                ElementsAre("textDidChange b\U0001F600z", "textDidChange b\U0001F600Yz", "textDidChange q"));
}

TEST_F(HandsetEditBox, EndingTheEditReportsEndThenReturnHoweverItEnds) {
    enum class Way { ReturnKey, CloseKeyboard, OtherField, Destroyed };
    for (Way way : {Way::ReturnKey, Way::CloseKeyboard, Way::OtherField, Way::Destroyed}) {
        auto impl = make(-1);
        auto other = plat::ui::TextField::create(plat::ui::Rect(0, 0, 100, 30));
        impl->openKeyboard();
        EXPECT_THAT(owner->calls, ElementsAre("editingDidBegin"));
        owner->calls.clear();

        switch (way) {
            case Way::ReturnKey:
                EXPECT_TRUE(driver.pressReturn());
                break;
            case Way::CloseKeyboard:
                impl->closeKeyboard();
                break;
            case Way::OtherField:
                EXPECT_TRUE(other->becomeFirstResponder());
                break;
            case Way::Destroyed:
                break;
        }
        // A copy of the shared pointer keeps the field alive after the box is reset, so its
        // responder state can still be checked.
        const auto field = impl->textField();
        if (way == Way::Destroyed) {
            impl.reset();
        } else {
            EXPECT_FALSE(impl->isEditState());
        }

        EXPECT_THAT(owner->calls, ElementsAre("willEnd", "editingDidEnd", "editingReturn", "didEnd"))
            << static_cast<int>(way);
        EXPECT_FALSE(field->isFirstResponder());
        EXPECT_EQ(owner->wrongBoxes, 0);
        // In the OtherField round this field still has the focus; it gives it up before the next
        // box opens its keyboard.
        other->resignFirstResponder();
    }
}

TEST_F(HandsetEditBox, ReturnNeverInsertsALineBreak) {
    auto impl = make(-1);
    auto other = plat::ui::TextField::create();
    impl->openKeyboard();

    // The answer is false either way; only a return from the box's own field also ends its edit.
    EXPECT_FALSE(impl->textFieldShouldReturn(*other));
    EXPECT_TRUE(impl->textField()->isFirstResponder());  // another field's return leaves this one alone
    EXPECT_FALSE(impl->textFieldShouldReturn(*impl->textField()));
    EXPECT_FALSE(impl->textField()->isFirstResponder());
}

TEST_F(HandsetEditBox, WithoutADelegateOnlyTheOwnersHooksRun) {
    auto impl = make(-1);
    // Set before the keyboard opens, so even editingDidBegin is missing. The willEnd and didEnd
    // hooks are called on the owner itself, not through getDelegate().
    owner->hasDelegate = false;
    impl->openKeyboard();
    driver.type("a");
    impl->closeKeyboard();
    EXPECT_THAT(owner->calls, ElementsAre("willEnd", "didEnd"));
}

TEST_F(HandsetEditBox, MakesAHiddenWhiteBorderlessField) {
    auto impl = make(-1);
    const auto& field = impl->textField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->frame(), plat::ui::Rect(10, 10, 200, 30));
    EXPECT_TRUE(field->isHidden());
    EXPECT_EQ(field->textColor(), plat::Color::whiteColor());
    EXPECT_EQ(field->font(), plat::Font::systemFontOfSize(20));
    EXPECT_EQ(field->borderStyle(), plat::ui::TextBorderStyle::None);
    EXPECT_EQ(field->contentVerticalAlignment(), plat::ui::ControlContentVerticalAlignment::Center);
    EXPECT_EQ(field->backgroundColor(), plat::Color::clearColor());
    EXPECT_EQ(field->delegate(), impl);
    EXPECT_EQ(field->superview(), nullptr);
    EXPECT_FALSE(impl->isEditState());

    impl->setPosition({40, 50});
    impl->setContentSize({120, 36});
    EXPECT_EQ(field->frame(), plat::ui::Rect(40, 50, 120, 36));
}

}  // namespace
}  // namespace lumo2d::ui
