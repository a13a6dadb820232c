// The text field on Mesa, typed into through the EAGL view with the keyboard state read from the
// view: the limit's cuts (whole UTF-8 characters), the password mask, the events a frame after the
// keys and their order, touches on and off the field, cloning, the factory, and goldens of a field
// in DejaVu Sans before and after typing.

#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/platform/LMEAGLView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UILMTextField.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumo2d::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kFieldDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFieldPlaceHolder = "input words here";

UILMTextField* rendererOf(TextField* field) {
    return dynamic_cast<UILMTextField*>(field->getVirtualRenderer());
}

// What the label shows, mask or placeholder included.
std::string shownBy(TextField* field) {
    return rendererOf(field)->Label::getString();
}

std::string textOf(TextField* field) {
    return rendererOf(field)->getString();
}

// Logs each event its selector hears.
class TextFieldTarget : public Ref {
public:
    explicit TextFieldTarget(std::vector<std::string>* log) : m_log(log) {}
    void heard(Ref*, TextField::EventType type) { m_log->push_back("selector " + std::to_string(int(type))); }

private:
    std::vector<std::string>* m_log;
};

class TextFieldGl : public testing::WidgetGlFixture {
protected:
    void SetUp() override {
        WidgetGlFixture::SetUp();
        view.director()->setProjection(Director::Projection::_2D);
        field = addField(Vec2(240, 160), &events);
    }
    // Labels made since the last frame go now, with their font atlases, while this test's GL
    // context still holds the atlases' pages.
    void TearDown() override {
        tick();
        WidgetGlFixture::TearDown();
    }

    // A field in the scene whose events are logged by code into `log`.
    TextField* addField(Vec2 at, std::vector<int>* log) {
        TextField* made = TextField::create();
        made->setPosition(at);
        made->addEventListener([log](Ref*, TextField::EventType type) { log->push_back(int(type)); });
        scene->addChild(made);
        tick();
        return made;
    }

    void tap(Vec2 at) {
        finger.down(at);
        finger.up();
    }
    // The field takes the keyboard; its attach event is sent and forgotten.
    void enter() {
        tap(field->getPosition());
        tick();
        ASSERT_THAT(events, ElementsAre(0));
        events.clear();
    }
    void type(const std::string& text) { view.eaglView()->insertText(text); }
    void deleteBackward() { view.eaglView()->deleteBackward(); }
    bool keyboardShown() { return view.eaglView()->isFirstResponder(); }

    TextField* field = nullptr;
    std::vector<int> events;
};

TEST_F(TextFieldGl, TheLimitKeepsWholeCharacters) {
    struct Case {
        int limit;
        std::vector<std::string> typed;  // one insertion each
        std::string kept;
        std::vector<int> lastEvents;  // at the frame after the last insertion
    };
    const Case cases[] = {
        {5, {"abcdefg"}, "abcde", {2}},
        {5, {"abcdefg", "h"}, "abcde", {}},  // full: nothing offered, no event
        {2, {"\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97"}, "\xE4\xB8\xAD\xE6\x96\x87", {2}},
        {1, {"\xC3\xA9\xC3\xA9"}, "\xC3\xA9", {2}},
        {1, {"\xF0\x9F\x98\x80"}, "\xF0\x9F\x98\x80", {2}},
        {1,
         {"\xC3\xA9"
          "a"},
         "\xC3\xA9",
         {2}},
    };
    for (const Case& c : cases) {
        const std::string what = c.typed.front() + " under " + std::to_string(c.limit);
        tap(Vec2(20, 20));  // the keyboard closes
        tick();
        events.clear();
        field->setText("");
        field->setMaxLengthEnabled(true);
        field->setMaxLength(c.limit);
        enter();
        for (const std::string& text : c.typed) {
            events.clear();
            type(text);
            tick();
        }
        EXPECT_EQ(textOf(field), c.kept) << what;
        EXPECT_EQ(shownBy(field), c.kept) << what;
        EXPECT_EQ(events, c.lastEvents) << what;
        events.clear();
    }
}

TEST_F(TextFieldGl, SetTextAndANewLimitCutTheText) {
    field->setMaxLengthEnabled(true);
    field->setMaxLength(4);
    field->setText("abcdefghijk");
    EXPECT_EQ(textOf(field), "abcd");

    field->setMaxLengthEnabled(false);
    field->setText("abcdefghijk");
    EXPECT_EQ(textOf(field), "abcdefghijk");

    field->setText("abcdef");
    field->setMaxLengthEnabled(true);
    EXPECT_EQ(textOf(field), "abcdef");  // not cut until the next change
    field->setMaxLength(3);
    EXPECT_EQ(textOf(field), "abc");
    tick();
    EXPECT_THAT(events, IsEmpty());
}

TEST_F(TextFieldGl, PasswordModeShowsTheMaskAndKeepsTheText) {
    field->setPasswordEnabled(true);
    field->setPasswordStyleText("#");
    enter();

    type("abc");
    EXPECT_EQ(textOf(field), "abc");
    EXPECT_EQ(shownBy(field), "###");
    deleteBackward();
    EXPECT_EQ(textOf(field), "ab");
    EXPECT_EQ(shownBy(field), "##");
    deleteBackward();
    deleteBackward();
    EXPECT_EQ(shownBy(field), kFieldPlaceHolder);
    tick();
    EXPECT_THAT(events, ElementsAre(2, 3));  // one of each kind per frame
}

TEST_F(TextFieldGl, OnlyOnePrintableCharacterBecomesTheMask) {
    field->setPasswordEnabled(true);
    field->setPasswordStyleText("#");
    for (const char* refused : {"", "ab", " ", "\xC3\xA9", "\x7F"}) {
        field->setPasswordStyleText(refused);
        field->setText("a");
        EXPECT_EQ(shownBy(field), "#") << refused;
    }
    field->setPasswordStyleText("x");
    EXPECT_EQ(shownBy(field), "x");
}

TEST_F(TextFieldGl, SetTextReportsAnInsertionOnlyInPasswordMode) {
    field->setText("abc");
    tick();
    EXPECT_THAT(events, IsEmpty());

    field->setPasswordEnabled(true);
    field->setText("abc");
    EXPECT_EQ(shownBy(field), "***");
    tick();
    EXPECT_THAT(events, ElementsAre(2));
}

TEST_F(TextFieldGl, ALineFeedInsertsWhatComesBeforeAndClosesTheKeyboard) {
    enter();
    ASSERT_TRUE(keyboardShown());

    type("ab\ncd");

    EXPECT_EQ(textOf(field), "ab");
    EXPECT_FALSE(keyboardShown());
    EXPECT_THAT(events, IsEmpty());  // not before the next frame
    tick();
    EXPECT_THAT(events, ElementsAre(1, 2));
}

TEST_F(TextFieldGl, TouchesOnTheFieldOpenTheKeyboardAndTouchesElsewhereCloseIt) {
    const Vec2 outside(20, 20);
    std::vector<int> otherEvents;
    TextField* other = addField(Vec2(240, 60), &otherEvents);

    // Nobody has the keyboard: a touch elsewhere does nothing.
    tap(outside);
    tick();
    EXPECT_FALSE(keyboardShown());
    EXPECT_THAT(events, IsEmpty());

    tap(field->getPosition());
    EXPECT_TRUE(keyboardShown());
    EXPECT_THAT(events, IsEmpty());
    tick();
    EXPECT_THAT(events, ElementsAre(0));

    // Touched again while it has the keyboard: let go and taken again, and the keyboard stays.
    events.clear();
    tap(field->getPosition());
    tick();
    EXPECT_THAT(events, ElementsAre(0, 1));
    EXPECT_TRUE(keyboardShown());

    events.clear();
    tap(outside);
    tick();
    EXPECT_FALSE(keyboardShown());
    EXPECT_THAT(events, ElementsAre(1));

    // The other field has the keyboard: a touch elsewhere tells this one nothing.
    tap(other->getPosition());
    tick();
    events.clear();
    tap(outside);
    tick();
    EXPECT_THAT(events, IsEmpty());
    EXPECT_THAT(otherEvents, ElementsAre(0, 1));
}

TEST_F(TextFieldGl, TheSelectorHearsEachEventBeforeTheCallback) {
    std::vector<std::string> log;
    TextFieldTarget target(&log);
    field->addEventListener(&target, static_cast<TextField::TextFieldSelector>(&TextFieldTarget::heard));
    field->addEventListener(
        [&log](Ref*, TextField::EventType type) { log.push_back("callback " + std::to_string(int(type))); });

    tap(field->getPosition());
    type("a");
    deleteBackward();
    tick();

    EXPECT_THAT(log, ElementsAre("selector 0", "callback 0", "selector 2", "callback 2", "selector 3", "callback 3"));
}

TEST_F(TextFieldGl, TheTouchSizeDoesNotWidenTheField) {
    const Size size = field->getContentSize();
    field->setTouchSize(Size(400, 300));
    EXPECT_EQ(testing::wh(field->getTouchSize()), testing::wh(Size(400, 300)));

    tap(Vec2(240 + size.width / 2 + 5, 160));
    EXPECT_FALSE(keyboardShown());
    tap(Vec2(240 + size.width / 2 - 1, 160));
    EXPECT_TRUE(keyboardShown());
}

TEST_F(TextFieldGl, ASizeOfItsOwnBoundsTheLabelInWholePoints) {
    struct Case {
        Size size;
        std::pair<float, float> dimensions;
    };
    // A size read from a file may be negative or beyond the label's range.
    for (const Case& c : {Case{Size(200.9f, 40.5f), {200, 40}}, Case{Size(-5, 1e12f), {0, 4294967040.0f}}}) {
        field->ignoreContentAdaptWithSize(false);
        field->setContentSize(c.size);
        tick();
        EXPECT_EQ(testing::wh(rendererOf(field)->getDimensions()), c.dimensions) << c.size.width;
        EXPECT_EQ(testing::xy(rendererOf(field)->getPosition()),
                  testing::xy(Vec2(c.size.width / 2, c.size.height / 2)));
    }
}

TEST_F(TextFieldGl, ACloneHasTheModelsTextFontLimitAndMask) {
    field->setPlaceHolder("name");
    field->setFontName(kFieldDejaVuSans);
    field->setFontSize(18);
    field->setMaxLengthEnabled(true);
    field->setMaxLength(6);
    field->setText("secret");
    field->setPasswordEnabled(true);
    field->setPasswordStyleText("#");
    std::vector<int> copied;
    field->addEventListener([&copied](Ref*, TextField::EventType type) { copied.push_back(int(type)); });
    tick();  // the insertion the mask made is told
    ASSERT_THAT(copied, ElementsAre(2));
    copied.clear();

    auto* copy = dynamic_cast<TextField*>(field->clone());

    ASSERT_NE(copy, nullptr);
    UILMTextField* renderer = rendererOf(copy);
    EXPECT_EQ(renderer->getString(), "secret");
    EXPECT_EQ(renderer->Label::getString(), "######");
    EXPECT_EQ(renderer->getPlaceHolder(), "name");
    EXPECT_EQ(renderer->getTTFConfig().fontFilePath, kFieldDejaVuSans);
    EXPECT_EQ(renderer->getTTFConfig().fontSize, 18);
    EXPECT_TRUE(renderer->isMaxLengthEnabled());
    EXPECT_EQ(renderer->getMaxLength(), 6);
    EXPECT_TRUE(renderer->isPasswordEnabled());
    EXPECT_EQ(renderer->getPasswordStyleText(), "#");

    // Its events reach the model's callback.
    copy->setPosition(Vec2(240, 260));
    scene->addChild(copy);
    tick();
    tap(copy->getPosition());
    tick();
    EXPECT_THAT(copied, ElementsAre(0));
}

TEST_F(TextFieldGl, AFieldInDejaVuSansBeforeAndAfterTyping) {
    field->setFontName(kFieldDejaVuSans);
    field->setFontSize(24);
    tick();
    EXPECT_TRUE(matchesGolden("ui-textfield-placeholder"));

    enter();
    type("abc");
    tick();
    EXPECT_TRUE(matchesGolden("ui-textfield-abc"));
}

TEST_F(TextFieldGl, TheFactoryMakesATextField) {
    auto* made = dynamic_cast<TextField*>(ObjectFactory::getInstance()->createObject("TextField"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getDescription(), "TextField");
    EXPECT_EQ(shownBy(made), kFieldPlaceHolder);
    EXPECT_TRUE(made->isTouchEnabled());
}

}  // namespace
}  // namespace lumo2d::ui
