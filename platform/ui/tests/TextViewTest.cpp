/*
 * Checks how a text view offers keystrokes to its delegate and when it refuses them. The driver
 * taps the view to start editing and then types; EditLog writes down each offered change and each
 * resulting text in order.
 */
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace plat::ui;

class EditLog : public TextViewDelegate {
public:
    std::vector<std::string> log;
    bool begin = true;
    bool textViewShouldBeginEditing(TextView&) override { return begin; }
    // Logs the range to be replaced and the new text, then accepts the change. A deletion has
    // empty text, so its entry ends in a space, as in "1,1 ".
    bool textView(TextView&, Range range, const std::string& text) override {
        log.push_back(std::to_string(range.location) + "," + std::to_string(range.length) + " " + text);
        return true;
    }
    void textViewDidChange(TextView& view) override { log.push_back("changed " + view.text()); }
};

class TextViewTest : public UiFixture {
protected:
    void SetUp() override {
        window = Window::create(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        view = TextView::create(Rect(0, 0, 320, 200));
        view->setTextDelegate(editLog);
        window->addSubview(view);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<TextView> view;
    std::shared_ptr<EditLog> editLog = std::make_shared<EditLog>();
};

TEST_F(TextViewTest, KeysAreOfferedAsUtf16RangesAndReturnBreaksTheLine) {
    driver.tap(view);
    ASSERT_TRUE(view->isFirstResponder());
    driver.type("é");
    driver.pressReturn();
    driver.backspace();
    // The é takes two bytes in UTF-8 but counts as one UTF-16 unit, so Return is offered at
    // location 1. Backspace then offers the one unit at location 1, the line break.
    EXPECT_EQ(editLog->log,
              (std::vector<std::string>{"0,0 é", "changed é", "1,0 \n", "changed é\n", "1,1 ", "changed é"}));
}

TEST_F(TextViewTest, ARefusedOrReadOnlyViewTakesNoKeys) {
    // First the delegate refuses editing, then the view itself is not editable. Either way the key
    // finds no taker and the delegate is offered nothing.
    editLog->begin = false;
    driver.tap(view);
    EXPECT_FALSE(driver.type("x"));
    editLog->begin = true;
    view->setEditable(false);
    driver.tap(view);
    EXPECT_FALSE(driver.type("x"));
    EXPECT_TRUE(editLog->log.empty());
}

}  // namespace
