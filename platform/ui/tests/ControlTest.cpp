#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace plat::ui;

struct Change {
    Range range;
    std::string replacement;
    bool operator==(const Change&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Change& c) {
    return out << "{" << c.range.location << "," << c.range.length << "} \"" << c.replacement << "\"";
}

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
        driver.tap(field);
        ASSERT_TRUE(field->isEditing()) << c.name;
        c.act(driver);
        EXPECT_EQ(log->changes, c.changes) << c.name;
        EXPECT_EQ(field->text(), c.result) << c.name;
        field->removeFromSuperview();
    }
}

TEST_F(ControlTest, ARefusedChangeLeavesTheTextAndKeysWithoutFocusGoNowhere) {
    auto field = TextField::create(Rect(0, 0, 200, 30));
    window->addSubview(field);
    auto log = std::make_shared<ChangeLog>();
    log->allow = false;
    field->setDelegate(log);
    field->setText("12");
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
    driver.drag(window, {20, 20}, {300, 300}, false);
    button->setEnabled(false);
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
    EXPECT_GT(log.size(), 2u);
    slider->removeFromSuperview();

    log.clear();
    auto segments = place(SegmentedControl::create({"A", "B", "C"}), log);
    EXPECT_EQ(segments->selectedSegmentIndex(), -1);
    driver.pickSegment(segments, 2);
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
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
    EXPECT_EQ(toolbar->rectForItem(trash), Rect(276, 0, 44, 44));
    driver.tapBarItem(toolbar, trash);
    driver.wait(1);
    driver.tapBarItem(toolbar, edit);
    driver.wait(1);
    edit->setEnabled(false);
    driver.tapBarItem(toolbar, edit);
    EXPECT_EQ(log, (std::vector<std::string>{"trash", "edit"}));
}

}  // namespace
