/*
 * Exercises text fields, buttons, value controls and toolbars by simulated taps, keys and drags in
 * a 320 by 480 window. Input goes through the fixture's driver to the control, and a test then
 * reads the control's state, a log filled by delegates or targets, or pixels of a window snapshot.
 * Text offsets come in two units: the boundary functions and the field's x positions work in UTF-8
 * bytes, while the ranges given to delegates and the selection count UTF-16 units. Tables of cases
 * build a fresh field per row and remove it at the end, so that one row leaves nothing in the
 * window for the next.
 */
#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextRange.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace plat::ui;

// One edit as the delegate is offered it: the range, in UTF-16 units, lies in the text before the
// edit. An insertion has length 0 and a deletion an empty replacement.
struct Change {
    Range range;
    std::string replacement;
    bool operator==(const Change&) const = default;
};

// Lets GoogleTest print a readable change when two lists differ, instead of the object's raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Change& c) {
    return out << "{" << c.range.location << "," << c.range.length << "} \"" << c.replacement << "\"";
}

// Records a change before answering, so a refused change is in the log as well.
class ChangeLog : public TextFieldDelegate {
public:
    std::vector<Change> changes;
    bool allow = true;
    bool textField(TextField&, Range range, const std::string& replacement) override {
        changes.push_back({range, replacement});
        return allow;
    }
};

class ControlTest : public UiFixture {
protected:
    void SetUp() override {
        window = Window::create(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
    }
    // Puts a control in the window and logs each value change it sends. The target keeps a
    // reference to the log, which must therefore outlive the control; the control's own type is
    // returned so that callers can use its setters.
    template <class C>
    std::shared_ptr<C> place(std::shared_ptr<C> control, std::vector<std::string>& log) {
        control->setFrame(Rect(10, 10, 200, 40));
        window->addSubview(control);
        control->addTarget([&log](Control&) { log.push_back("changed"); }, ControlEventValueChanged);
        return control;
    }
    std::shared_ptr<Window> window;
};

TEST_F(ControlTest, TextFieldOffersEachChangeAsAUtf16Range) {
    struct Case {
        const char* name;
        std::string start;
        std::function<void(plat::ui::testing::Driver&)> act;
        std::vector<Change> changes;
        std::string result;
    };
    // Typing offers one change per character, pasting one for the whole string. "é" is two bytes
    // but one UTF-16 unit, so what follows it goes in at 1; the emoji is two units, so a backspace
    // after "a" removes {1, 2}.
    const Case cases[] = {
        {"type", "", [](auto& d) { d.type("ab"); }, {{{0, 0}, "a"}, {{1, 0}, "b"}}, "ab"},
        {"paste", "x", [](auto& d) { d.paste("ab"); }, {{{1, 0}, "ab"}}, "xab"},
        {"backspace", "0000", [](auto& d) { d.backspace(); }, {{{3, 1}, ""}}, "000"},
        {"emoji", "é", [](auto& d) { d.type("😀"); }, {{{1, 0}, "😀"}}, "é😀"},
        {"emoji backspace", "a😀", [](auto& d) { d.backspace(); }, {{{1, 2}, ""}}, "a"},
    };
    for (const auto& c : cases) {
        auto field = TextField::create(Rect(0, 0, 200, 30));
        window->addSubview(field);
        auto log = std::make_shared<ChangeLog>();
        field->setDelegate(log);
        field->setText(c.start);
        // The tap gives the field the focus. It lands to the right of these short texts, which
        // puts the caret at their end.
        driver.tap(field);
        ASSERT_TRUE(field->isEditing()) << c.name;
        c.act(driver);
        EXPECT_EQ(log->changes, c.changes) << c.name;
        EXPECT_EQ(field->text(), c.result) << c.name;
        field->removeFromSuperview();
    }
}

// Editing at the caret: a click places it at the nearest character boundary, the keys move it
// over whole code points, and typing replaces a selection.
TEST_F(ControlTest, TextFieldEditsAtTheCaret) {
    using Key = View::EditKey;
    struct Case {
        const char* name;
        std::string start;
        long clickAfter;  // the click lands just after this many code points; -1: at the field's middle
        std::function<void(plat::ui::testing::Driver&)> act;
        std::vector<Change> changes;
        std::string result;
        Range selection;
    };
    // Builds a case's action: press the keys in order, then type the text if there is any. The
    // lists are captured by value because the action runs long after this call has returned.
    auto keys = [](std::vector<Key> pressed, std::string typed = "") {
        return [pressed, typed](plat::ui::testing::Driver& d) {
            for (Key key : pressed) {
                d.pressKey(key);
            }
            if (!typed.empty()) {
                d.type(typed);
            }
        };
    };
    // In "arrows" the click past the text puts the caret at 3, two lefts bring it to 1, and the X
    // goes in there, leaving the caret at 2. In "over a toned emoji" the emoji and its skin tone
    // take two units each, so one right goes from 1 to 5. Rows with an empty change list also
    // check that moving the caret, or a backspace at the start, does not ask the delegate.
    const Case cases[] = {
        {"click in the middle", "abcdef", 3, keys({}, "X"), {{{3, 0}, "X"}}, "abcXdef", {4, 0}},
        {"arrows", "abc", -1, keys({Key::left, Key::left}, "X"), {{{1, 0}, "X"}}, "aXbc", {2, 0}},
        {"right stops at the end", "ab", 1, keys({Key::right, Key::right, Key::right}), {}, "ab", {2, 0}},
        {"home and end", "abc", 1, keys({Key::home}, "<"), {{{0, 0}, "<"}}, "<abc", {1, 0}},
        {"delete at the caret", "abc", 1, keys({Key::deleteForward}), {{{1, 1}, ""}}, "ac", {1, 0}},
        {"backspace at the start", "abc", 0, [](auto& d) { d.backspace(); }, {}, "abc", {0, 0}},
        {"select all and type", "http://old/", -1, keys({Key::selectAll}, "n"), {{{0, 11}, "n"}}, "n", {1, 0}},
        {"select all and delete", "abc", -1, keys({Key::selectAll, Key::deleteForward}), {{{0, 3}, ""}}, "", {0, 0}},
        {"left ends a selection", "abc", -1, keys({Key::selectAll, Key::left}), {}, "abc", {0, 0}},
        {"over an emoji", "é😀a", 1, keys({Key::right, Key::deleteForward}), {{{3, 1}, ""}}, "é😀", {3, 0}},
        {"backspace an emoji", "é😀a", 2, [](auto& d) { d.backspace(); }, {{{1, 2}, ""}}, "éa", {1, 0}},
        // Grapheme clusters are one step and one deletion.
        {"over a toned emoji", "a👍🏽b", 1, keys({Key::right}, "X"), {{{5, 0}, "X"}}, "a👍🏽Xb", {6, 0}},
        {"back over an accent", "xe\u0301y", 3, keys({Key::left}, "X"), {{{1, 0}, "X"}}, "xXe\u0301y", {2, 0}},
        {"backspace an accented e", "ae\u0301", 3, [](auto& d) { d.backspace(); }, {{{1, 2}, ""}}, "a", {1, 0}},
        {"delete a toned emoji", "👍🏽b", 0, keys({Key::deleteForward}), {{{0, 4}, ""}}, "b", {0, 0}},
        // A malformed sequence is one character, shown as U+FFFD.
        {"over a cut sequence",
         "\xE2"
         "ab",
         0,
         keys({Key::right}, "X"),
         {{{1, 0}, "X"}},
         "\xE2"
         "Xab",
         {2, 0}},
    };
    for (const auto& c : cases) {
        auto field = TextField::create(Rect(0, 0, 200, 30));
        window->addSubview(field);
        auto log = std::make_shared<ChangeLog>();
        field->setDelegate(log);
        field->setText(c.start);
        // Taken after the text is set and before the tap, as the tap's position is worked out from
        // it.
        const Rect text = field->editingRectForBounds(field->bounds());
        size_t offset = 0;
        // Turns the count of code points into a byte offset, which xOfOffset() takes. A count of
        // -1 skips the loop.
        for (long i = 0; i < c.clickAfter; ++i) {
            offset = nextBoundary(c.start, offset);
        }
        // One point to the right of the boundary is still nearer to it than to the next one, as
        // long as the character there is wider than two points.
        driver.tap(field, c.clickAfter < 0 ? Point{100, 15} : Point{text.x() + field->xOfOffset(offset) + 1, 15});
        ASSERT_TRUE(field->isEditing()) << c.name;
        c.act(driver);
        EXPECT_EQ(log->changes, c.changes) << c.name;
        EXPECT_EQ(field->text(), c.result) << c.name;
        EXPECT_EQ(field->selectedRange(), c.selection) << c.name;
        field->removeFromSuperview();
    }
}

// Both walks over malformed UTF-8 stop at the same places, the field's caret with them, and the
// field shows each malformed character as one U+FFFD.
TEST_F(ControlTest, MalformedUtf8IsWalkedAlikeBothWays) {
    // Some literals are split after an escape because a hex escape takes in all the hex digits
    // that follow: written together, the "ab" after "\xE2" would become part of the number.
    const std::string texts[] = {
        "\xE2"
        "ab",
        "a\x80\x80\x80\x80"
        "b",
        "\xF0\x9F\x98",
        "\xC3",
        "\xE2\x82\xAC"
        "x\xF0\x9F",
        "é\x80\xBF",
        "\xC0\x80"
        "z"};
    for (const auto& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        // Both lists hold byte offsets, ends included, and ascend: the backward walk inserts each
        // stop at the front. The loops end only because each call moves by at least one byte.
        std::vector<size_t> forward{0}, backward{text.size()};
        for (size_t at = 0; at < text.size();) {
            forward.push_back(at = nextBoundary(text, at));
        }
        for (size_t at = text.size(); at > 0;) {
            backward.insert(backward.begin(), at = previousBoundary(text, at));
        }
        EXPECT_EQ(forward, backward);
        // The stops include offset 0, so there is one more of them than there are characters.
        EXPECT_EQ(codePoints(text).size(), forward.size() - 1);

        auto field = TextField::create(Rect(0, 0, 200, 30));
        window->addSubview(field);
        field->setText(text);
        driver.tap(field);
        // The tap may leave the caret anywhere in the text; home gives the count of right presses
        // a known start.
        driver.pressKey(View::EditKey::home);
        std::vector<size_t> carets{0};
        for (size_t i = 1; i < forward.size(); ++i) {
            driver.pressKey(View::EditKey::right);
            carets.push_back(static_cast<size_t>(field->selectedRange().location));
        }
        // The caret is reported in UTF-16 units and the walk in bytes, so each stop is converted
        // by measuring the text before it.
        std::vector<size_t> units;
        for (size_t at : forward) {
            units.push_back(static_cast<size_t>(utf16Length(std::string_view(text).substr(0, at))));
        }
        EXPECT_EQ(carets, units);
        const std::string& shown = field->shownText();
        EXPECT_NE(shown.find("\uFFFD"), std::string::npos);
        field->removeFromSuperview();
    }
}

// A delegate that sets the text while it is asked about a change has the last word: the change,
// whose range belongs to the old text, is dropped and nothing is cut or thrown.
TEST_F(ControlTest, ADelegateThatSetsTheTextDuringAChangeHasTheLastWord) {
    // Replaces the text in the middle of the question and still answers yes, so the change is
    // dropped because the text was set, not because it was refused.
    class Resetting : public TextFieldDelegate {
    public:
        std::string to;
        bool textField(TextField& field, Range, const std::string&) override {
            field.setText(to);
            return true;
        }
    };
    // In the first row the caret stands at 7 of ten characters when the text shrinks to two, so
    // the offered range {7, 0} lies beyond the new end. In the last, byte 3 would fall inside the
    // four-byte emoji.
    const struct {
        const char* name;
        std::string start, setTo;
        std::function<void(plat::ui::testing::Driver&)> act;
    } cases[] = {
        {"typing past the new end", "abcdefghij", "ab", [](auto& d) { d.type("X"); }},
        {"inside a new character", "aé", "é", [](auto& d) { d.type("X"); }},
        {"deleting past the new end", "abcdefghij", "ab", [](auto& d) { d.backspace(); }},
        {"forward in a new character", "abcdef", "😀", [](auto& d) { d.pressKey(View::EditKey::deleteForward); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = TextField::create(Rect(0, 0, 200, 30));
        window->addSubview(field);
        auto resetting = std::make_shared<Resetting>();
        resetting->to = c.setTo;
        field->setDelegate(resetting);
        field->setText(c.start);
        int changed = 0;
        field->addTarget([&](Control&) { ++changed; }, ControlEventEditingChanged);
        // Puts the caret three bytes before the end. The subtraction is unsigned, so a start text
        // needs at least three bytes; "aé" has exactly three.
        driver.tap(field, Point{7 + field->xOfOffset(c.start.size() - 3) + 1, 15});
        ASSERT_TRUE(field->isEditing());
        c.act(driver);
        EXPECT_EQ(field->text(), c.setTo);
        // The caret goes to the end of the text the delegate set, and no editing event is sent,
        // neither for the dropped change nor for setText().
        EXPECT_EQ(field->selectedRange(), endRange(c.setTo));
        EXPECT_EQ(changed, 0);
        field->removeFromSuperview();
    }
}

// A click finds its place through the layout: on the second glyph of a long text, the caret goes
// to the nearer edge of that glyph.
TEST_F(ControlTest, AClickOnTheSecondGlyphOfALongTextLandsThere) {
    auto field = TextField::create(Rect(0, 0, 200, 30));
    window->addSubview(field);
    field->setText("W" + std::string(199, 'i'));
    const Rect text = field->textRectForBounds(field->bounds());
    // The left and right edges of the first "i", which follows the one-byte "W". A tap at 0.3 of
    // its width is nearer to offset 1, a tap at 0.7 nearer to offset 2.
    const double from = field->xOfOffset(1), to = field->xOfOffset(2);
    ASSERT_GT(to - from, 2);
    driver.tap(field, Point{text.x() + from + (to - from) * 0.3, 15});
    EXPECT_EQ(field->selectedRange(), (Range{1, 0}));
    driver.tap(field, Point{text.x() + from + (to - from) * 0.7, 15});
    EXPECT_EQ(field->selectedRange(), (Range{2, 0}));
}

// A text longer than the field scrolls to keep the caret, drawn in the tint colour, in view.
TEST_F(ControlTest, ALongTextScrollsToKeepTheCaretInView) {
    auto field = TextField::create(Rect(10, 10, 120, 30));
    window->addSubview(field);
    field->setText("http://127.0.0.1:8080/a/rather/long/address/index.html");
    driver.tap(field, Point{110, 15});
    driver.pressKey(View::EditKey::end);
    const Rect text = field->editingRectForBounds(field->bounds());
    // The caret's column: the tint colour's x in the field's row, in window points.
    auto caretX = [&] {
        // At scale 1 a pixel is a point. Row 25 is the middle of the field, which spans 10 to 40,
        // and the scan covers its columns from 10 to 129, returning the first match.
        const plat::Image picture = window->snapshot(1);
        for (int x = 10; x < 130; ++x) {
            const uint32_t pixel = picture.pixel(x, 25);
            const unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            // Accepts strong blue with little red and middling green; bounds instead of one exact
            // value leave room for blended edge pixels.
            if (b > 200 && r < 60 && g > 90 && g < 150) {
                return x;
            }
        }
        return -1;
    };
    // The text is wider than the field, so with the caret at its end the scroll must be positive;
    // home brings it back to zero.
    EXPECT_GT(field->textScroll(), 0);
    EXPECT_NEAR(caretX(), 10 + text.maxX() - 2, 2);  // at the right edge, the text's end beside it
    driver.pressKey(View::EditKey::home);
    EXPECT_EQ(field->textScroll(), 0);
    EXPECT_NEAR(caretX(), 10 + text.x(), 2);
    driver.type("x");
    EXPECT_EQ(field->text().substr(0, 2), "xh");
    // With the scroll at zero, the caret stands at the text's left edge plus the width of the one
    // typed character.
    EXPECT_NEAR(caretX(), 10 + text.x() + field->xOfOffset(1), 2);
    field->resignFirstResponder();
    EXPECT_EQ(caretX(), -1);  // no caret without the focus
}

// A stepper half that cannot step is drawn pale: the minus at the minimum, the plus at the
// maximum, both while disabled; a wrapping stepper can always step.
TEST_F(ControlTest, AStepperHalfThatCannotStepIsPale) {
    auto stepper = Stepper::create(Rect(10, 10, 94, 29));
    window->addSubview(stepper);
    stepper->setMaximumValue(2);
    window->setBackgroundColor(plat::Color::whiteColor());
    // How much of the tint a half's mark shows over white, by its red: 0 none, 255 all.
    const auto ink = [&](bool plus) {
        const plat::Image picture = window->snapshot(1);
        // Each half is 47 points wide, and 94 / 4 is 23 in integers: the minus is read at x = 33,
        // near the middle of its half, and the plus at 78, about three points left of the middle
        // of its own.
        const int x = plus ? 10 + 94 - 94 / 4 - 3 : 10 + 94 / 4;
        return 255 - int((picture.pixel(x, 10 + 14) >> 16) & 0xFF);
    };
    struct Case {
        double value;
        bool enabled, wraps, minusPale, plusPale;
    };
    // The range is 0 to 2, so 1 can go both ways, 0 cannot go down and 2 cannot go up. Disabling
    // makes both marks pale even at 1, and wrapping keeps the minus dark at 0.
    for (const Case& test :
         {Case{1, true, false, false, false}, Case{0, true, false, true, false}, Case{2, true, false, false, true},
          Case{1, false, false, true, true}, Case{0, true, true, false, false}}) {
        SCOPED_TRACE(test.value);
        stepper->setWraps(test.wraps);
        stepper->setEnabled(test.enabled);
        stepper->setValue(test.value);
        EXPECT_EQ(ink(false) < 128, test.minusPale) << ink(false);
        EXPECT_EQ(ink(true) < 128, test.plusPale) << ink(true);
    }
}

TEST_F(ControlTest, ARefusedChangeLeavesTheTextAndKeysWithoutFocusGoNowhere) {
    auto field = TextField::create(Rect(0, 0, 200, 30));
    window->addSubview(field);
    auto log = std::make_shared<ChangeLog>();
    log->allow = false;
    field->setDelegate(log);
    field->setText("12");
    // Without the focus the key reaches no field: the driver answers false and the delegate is not
    // asked. After the tap the answer is true even though the delegate refuses, since it tells of
    // the key's delivery, not of a change in the text.
    EXPECT_FALSE(driver.type("3"));
    EXPECT_TRUE(log->changes.empty());
    driver.tap(field);
    EXPECT_TRUE(driver.type("3"));
    EXPECT_EQ(log->changes.size(), 1u);
    EXPECT_EQ(field->text(), "12");
}

TEST_F(ControlTest, ButtonsSendTouchUpInsideOnlyWhenTheFingerLiftsOnThem) {
    auto button = Button::buttonWithType(ButtonType::System);
    button->setFrame(Rect(10, 10, 100, 40));
    window->addSubview(button);
    std::vector<std::string> log;
    button->addTarget([&](Control&) { log.push_back("inside"); }, ControlEventTouchUpInside);
    button->addTarget([&](Control&) { log.push_back("outside"); }, ControlEventTouchUpOutside);
    driver.tap(button);
    // The drag starts inside the button, which spans 10 to 110 by 10 to 50, and ends outside it,
    // so it sends the outside event instead of the inside one.
    driver.drag(window, {20, 20}, {300, 300}, false);
    button->setEnabled(false);
    // The tap is aimed at a point of the window that the disabled button covers; neither target
    // may add to the log.
    driver.tap(window, Point{20, 20});
    EXPECT_EQ(log, (std::vector<std::string>{"inside", "outside"}));
}

TEST_F(ControlTest, ValueControlsChangeByFingerAndSendValueChanged) {
    std::vector<std::string> log;
    auto slider = place(Slider::create(), log);
    slider->setContinuous(false);
    driver.slide(slider, 0.75);
    EXPECT_NEAR(slider->value(), 0.75, 1e-9);
    EXPECT_EQ(log.size(), 1u);  // once, on release
    slider->setContinuous(true);
    driver.slide(slider, 0.25);
    // One entry is left from the first slide, so more than two means that the continuous slider
    // sent at least two while it moved.
    EXPECT_GT(log.size(), 2u);
    slider->removeFromSuperview();

    // Emptied here so that the count at the end covers just the controls from the segments on.
    log.clear();
    auto segments = place(SegmentedControl::create({"A", "B", "C"}), log);
    EXPECT_EQ(segments->selectedSegmentIndex(), -1);
    driver.pickSegment(segments, 2);
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
    // An index beyond the three segments clears the selection. Setting it from code sends no
    // event, or the final count would be above six.
    segments->setSelectedSegmentIndex(7);
    EXPECT_EQ(segments->selectedSegmentIndex(), -1);
    segments->removeFromSuperview();

    auto stepper = place(Stepper::create(), log);
    stepper->setMaximumValue(2);
    for (int i = 0; i < 3; ++i) {
        driver.step(stepper, true);
    }
    EXPECT_EQ(stepper->value(), 2);  // the third step is refused at the maximum
    driver.step(stepper, false);
    EXPECT_EQ(stepper->value(), 1);
    stepper->removeFromSuperview();

    auto toggle = place(Switch::create(), log);
    driver.tap(toggle);
    EXPECT_TRUE(toggle->isOn());
    toggle->removeFromSuperview();

    auto pages = place(PageControl::create(), log);
    pages->setNumberOfPages(3);
    // The tap falls near the right end of the 200-point control and moves one page on, from 0 to
    // 1, not to the last page.
    driver.tap(pages, Point{190, 20});
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_EQ(log.size(), 6u);  // segment, two steps, one step back, switch, page
}

}  // namespace

namespace {

using namespace plat::ui;

TEST_F(ControlTest, ToolbarItemsRunTheirActionsWhenTappedAndEnabled) {
    auto toolbar = Toolbar::create(Rect(0, 436, 320, 44));
    window->addSubview(toolbar);
    std::vector<std::string> log;
    auto edit =
        BarButtonItem::withTitle("Edit", BarButtonItemStyle::Plain, [&](BarButtonItem&) { log.push_back("edit"); });
    auto trash =
        BarButtonItem::withSystemItem(BarButtonSystemItem::Trash, [&](BarButtonItem&) { log.push_back("trash"); });
    toolbar->setItems({edit, BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace), trash});
    // The flexible space takes up the free width and pushes the trash item to the right end, where
    // the edge margin remains. The item is 44 wide, so its x is the bar's width less the margin
    // less 44.
    EXPECT_EQ(toolbar->rectForItem(trash), Rect(320 - Toolbar::kEdgeMargin - 44, 0, 44, 44));
    driver.tapBarItem(toolbar, trash);
    driver.wait(1);
    driver.tapBarItem(toolbar, edit);
    driver.wait(1);
    // The disabled item is tapped last: the log keeps its two entries, in the order of the taps
    // rather than that of the items.
    edit->setEnabled(false);
    driver.tapBarItem(toolbar, edit);
    EXPECT_EQ(log, (std::vector<std::string>{"trash", "edit"}));
}

}  // namespace
