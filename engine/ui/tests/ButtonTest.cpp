// The button on the recording GL with a 100x50 normal image: how a press looks with and without a
// pressed image, plain and nine-slice; the disabled look; switching nine-slice and its ignore-size
// rule; flips; cloning; and the factory making the three image widgets by name.

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/base/ObjectFactory.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/tests/ImageWidgetImages.h"
#include "engine/ui/tests/ImagesWidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace lumo2d::ui {
namespace {

using ::testing::ElementsAre;
using testing::wh;

// Opens the button's renderers and stored values to the tests; its clones are open too.
class OpenButton : public Button {
public:
    static OpenButton* create() {
        auto* button = new OpenButton();
        button->init();
        button->autorelease();
        return button;
    }

    Node* normal() const { return m_buttonNormalRenderer; }
    Node* pressed() const { return m_buttonClickedRenderer; }
    Node* disabled() const { return m_buttonDisableRenderer; }
    Label* title() const { return m_titleRenderer; }
    std::pair<float, float> normalScale() const { return {normal()->getScaleX(), normal()->getScaleY()}; }
    std::pair<float, float> pressedScale() const { return {pressed()->getScaleX(), pressed()->getScaleY()}; }
    // Which images show: normal, pressed, disabled.
    std::vector<bool> shown() const { return {normal()->isVisible(), pressed()->isVisible(), disabled()->isVisible()}; }
    const std::string& fontName() const { return m_fontName; }
    int fontSize() const { return m_fontSize; }
    FontType fontType() const { return m_type; }
    std::vector<std::string> fileNames() const { return {m_normalFileName, m_clickedFileName, m_disabledFileName}; }

protected:
    // Makes clone() return an OpenButton, which the clone test casts to in order to read the
    // copy's renderers.
    Widget* createCloneInstance() override { return OpenButton::create(); }
};

// Turns a colour into a tuple of ints, which gtest can compare and print as numbers.
std::tuple<int, int, int> buttonRgb(const Color3B& c) {
    return {c.r, c.g, c.b};
}

class ButtonTest : public testing::ImagesWidgetFixture<testing::ImageWidgetImages> {
protected:
    // A button at the scene's centre with the normal image, and the pressed one when asked.
    OpenButton* makeButton(bool withPressed = false) {
        OpenButton* button = OpenButton::create();
        button->loadTextureNormal(images.normal);
        if (withPressed) {
            button->loadTexturePressed(images.pressed);
        }
        // The same point as kCentre, so a finger put down there lands on the button.
        button->setPosition(Vec2(240, 160));
        scene->addChild(button);
        // Renderers are fitted to the size before a visit, so the tests tick after a size change
        // and before they read a scale.
        tick();
        return button;
    }

    static constexpr Vec2 kCentre{240, 160};
};

TEST_F(ButtonTest, APlainPressGrowsTheNormalImageByATenth) {
    struct Case {
        std::optional<Size> size;  // a size of its own, else ignoring size
        std::pair<float, float> rest;
        std::pair<float, float> held;
    };
    // The normal image is 100x50, so a size of 200x100 rests at scale 2. The press adds 0.1 to the
    // scale instead of multiplying it: 2.0 becomes 2.1, not 2.2.
    for (const Case& c :
         {Case{std::nullopt, {1.0f, 1.0f}, {1.1f, 1.1f}}, Case{Size(200, 100), {2.0f, 2.0f}, {2.1f, 2.1f}}}) {
        OpenButton* button = makeButton();
        if (c.size) {
            // Must come before the size is set: while the button ignores size, its content size
            // follows the image.
            button->ignoreContentAdaptWithSize(false);
            button->setContentSize(*c.size);
            tick();
        }
        const std::string label = c.size ? "sized" : "ignoring size";
        EXPECT_EQ(button->normalScale(), c.rest) << label;

        finger.down(kCentre);
        EXPECT_EQ(button->normalScale(), c.held) << label;
        // With no pressed image loaded, the normal renderer stays visible beside the empty pressed
        // one; hiding it would leave nothing to see.
        EXPECT_THAT(button->shown(), ElementsAre(true, true, false)) << label;
        finger.up();
        EXPECT_EQ(button->normalScale(), c.rest) << label;
        EXPECT_THAT(button->shown(), ElementsAre(true, false, false)) << label;
        // Both cases put their button at the same point, so the first must be gone before the
        // second is pressed.
        button->removeFromParent();
    }
}

TEST_F(ButtonTest, ANineSlicePressTintsTheNormalImageGreyUntilReleased) {
    OpenButton* button = makeButton();
    button->setScale9Enabled(true);
    button->setColor(Color3B(200, 100, 50));
    button->setOpacity(180);
    tick();

    finger.down(kCentre);
    // The grey replaces the button's colour and is not mixed with it. The scale stays at 1, unlike
    // in a plain press.
    EXPECT_EQ(buttonRgb(button->normal()->getColor()), buttonRgb(Color3B(166, 166, 166)));
    EXPECT_EQ(button->normalScale(), std::make_pair(1.0f, 1.0f));
    finger.up();

    // Release has to bring back the button's own colour, not white, and leave the opacity of 180
    // in place.
    EXPECT_EQ(buttonRgb(button->normal()->getColor()), buttonRgb(Color3B(200, 100, 50)));
    EXPECT_EQ(button->normal()->getOpacity(), 180);
}

TEST_F(ButtonTest, WithAPressedImageAPressOnlySwapsTheImages) {
    OpenButton* button = makeButton(true);
    button->setColor(Color3B(10, 20, 30));

    finger.down(kCentre);
    EXPECT_THAT(button->shown(), ElementsAre(false, true, false));
    EXPECT_EQ(button->normalScale(), std::make_pair(1.0f, 1.0f));
    EXPECT_EQ(button->pressedScale(), std::make_pair(1.0f, 1.0f));
    // The virtual renderer follows the image on show, so it changes with the press and back again
    // on release.
    EXPECT_EQ(button->getVirtualRenderer(), button->pressed());
    finger.up();
    EXPECT_THAT(button->shown(), ElementsAre(true, false, false));
    EXPECT_EQ(button->getVirtualRenderer(), button->normal());
    // The button's own colour, set above, is not written to the normal image on this path; the
    // nine-slice release does write it.
    EXPECT_EQ(buttonRgb(button->normal()->getColor()), buttonRgb(Color3B::WHITE));
}

TEST_F(ButtonTest, BrightOffShowsTheDisabledImageAtTheStoredScales) {
    OpenButton* button = makeButton(true);
    button->loadTextureDisabled(images.disabled);
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(200, 100));
    tick();
    // Spoils both scales with a value no layout would give, so the 2 expected below (200/100 and
    // 100/50) can only come from setBright() writing the stored scales back.
    button->normal()->setScale(7);
    button->pressed()->setScale(7);

    button->setBright(false);

    EXPECT_THAT(button->shown(), ElementsAre(false, false, true));
    EXPECT_EQ(button->getVirtualRenderer(), button->disabled());
    EXPECT_EQ(button->normalScale(), std::make_pair(2.0f, 2.0f));
    EXPECT_EQ(button->pressedScale(), std::make_pair(2.0f, 2.0f));
}

TEST_F(ButtonTest, NineSliceTurnsIgnoreSizeOffAndShowsTheLookOfTheBrightValue) {
    OpenButton* button = makeButton(true);
    button->loadTextureDisabled(images.disabled);
    // Set while the renderers are still plain sprites, to show that the insets are stored and
    // reach the nine-slice renderer made later. They leave a border of 10 on each side of the
    // 100x50 image.
    button->setCapInsetsNormalRenderer(Rect(10, 10, 80, 30));
    // Without this the check after the switch could pass on a button that never ignored its size.
    ASSERT_TRUE(button->isIgnoreSize());

    button->setScale9Enabled(true);
    EXPECT_FALSE(button->isIgnoreSize());
    // While nine-slice is on, a request to ignore size is refused.
    button->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(button->isIgnoreSize());
    auto* nine = dynamic_cast<extension::Scale9Sprite*>(button->normal());
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(wh(nine->getOriginalSize()), wh(Size(100, 50)));
    EXPECT_TRUE(nine->getCapInsets().equals(Rect(10, 10, 80, 30)));
    EXPECT_THAT(button->shown(), ElementsAre(true, false, false));
    EXPECT_EQ(button->getBrightStyle(), Widget::BrightStyle::NORMAL);

    // Turned off before the switch back, so the plain renderers have to take the disabled look
    // from the bright value and not fall back to the normal one.
    button->setBright(false);
    button->setScale9Enabled(false);
    EXPECT_TRUE(button->isIgnoreSize());
    EXPECT_NE(dynamic_cast<Sprite*>(button->normal()), nullptr);
    EXPECT_THAT(button->shown(), ElementsAre(false, false, true));
}

TEST_F(ButtonTest, FlippingMirrorsTheTitleAndTheImages) {
    OpenButton* button = makeButton(true);
    button->setTitleText("OK");

    button->setFlippedX(true);
    EXPECT_EQ(button->title()->getScaleX(), -1.0f);
    for (Node* renderer : {button->normal(), button->pressed(), button->disabled()}) {
        // Plain sprites mirror through their own flip flag, so their scale stays 1, while the
        // title label mirrors by a scale of -1. The cast relies on nine-slice being off here.
        EXPECT_TRUE(static_cast<Sprite*>(renderer)->isFlippedX());
        EXPECT_EQ(renderer->getScaleX(), 1.0f);
    }

    // Nine-slice renderers mirror by their scale; the flip survives the switch.
    button->setScale9Enabled(true);
    for (Node* renderer : {button->normal(), button->pressed(), button->disabled()}) {
        EXPECT_EQ(renderer->getScaleX(), -1.0f);
    }
    button->setFlippedY(true);
    EXPECT_EQ(button->title()->getScaleY(), -1.0f);
    EXPECT_EQ(button->normal()->getScaleY(), -1.0f);
    // Undoing one axis must bring the scale back to 1, for the title as well as the image.
    button->setFlippedX(false);
    EXPECT_EQ(button->title()->getScaleX(), 1.0f);
    EXPECT_EQ(button->normal()->getScaleX(), 1.0f);
}

TEST_F(ButtonTest, AFontNameThatIsNoFileKeepsTheSystemFont) {
    OpenButton* button = OpenButton::create();
    EXPECT_EQ(button->fontName(), "Thonburi");
    EXPECT_EQ(button->fontSize(), 10);
    // Until a name is set, the stored default and the label's real font differ, so the getter
    // alone does not tell what is drawn.
    EXPECT_NE(button->title()->getSystemFontName(), "Thonburi");  // stored, not applied

    button->setTitleFontName("NoSuchFontName");
    button->setTitleFontSize(12.7f);

    EXPECT_EQ(button->fontType(), Button::FontType::SYSTEM);
    EXPECT_EQ(button->title()->getSystemFontName(), "NoSuchFontName");
    EXPECT_FLOAT_EQ(button->title()->getSystemFontSize(), 12.7f);
    // The label keeps the fraction while the stored size is cut to a whole number: 12.7 gives 12,
    // not 13.
    EXPECT_EQ(button->fontSize(), 12);

    // A size from a file beyond the whole numbers is held at their ends.
    button->setTitleFontSize(1e20f);
    // Floats just below 2^31 are 128 apart, so the largest one that fits an int is 2147483648 -
    // 128 = 2147483520. The lower end, -2^31, is itself a float and is reached exactly.
    EXPECT_EQ(button->fontSize(), 2147483520);
    button->setTitleFontSize(-1e20f);
    EXPECT_EQ(button->fontSize(), std::numeric_limits<int>::min());
}

TEST_F(ButtonTest, ACloneHasTheImagesNineSliceTitleAndFont) {
    OpenButton* model = makeButton(true);
    model->loadTextureDisabled(images.disabled);
    model->setScale9Enabled(true);
    model->setCapInsetsNormalRenderer(Rect(10, 10, 80, 30));
    // Differs from the normal insets, so a clone that mixed up the two renderers would fail.
    model->setCapInsetsPressedRenderer(Rect(5, 5, 90, 40));
    model->setTitleText("Go");
    model->setTitleFontName("NoSuchFontName");
    model->setTitleFontSize(18);
    model->setTitleColor(Color3B(10, 20, 30));

    auto* copy = dynamic_cast<OpenButton*>(model->clone());

    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->fileNames(), model->fileNames());
    auto* normal = dynamic_cast<extension::Scale9Sprite*>(copy->normal());
    auto* pressed = dynamic_cast<extension::Scale9Sprite*>(copy->pressed());
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(pressed, nullptr);
    // The image's own size shows that the clone loaded the texture into its nine-slice renderer
    // and did not merely copy the file name.
    EXPECT_EQ(wh(normal->getOriginalSize()), wh(Size(100, 50)));
    EXPECT_TRUE(normal->getCapInsets().equals(Rect(10, 10, 80, 30)));
    EXPECT_TRUE(pressed->getCapInsets().equals(Rect(5, 5, 90, 40)));
    EXPECT_EQ(copy->title()->getString(), "Go");
    EXPECT_EQ(copy->fontName(), "NoSuchFontName");
    // The name must reach the clone's label too, since the stored name and the label's font can
    // differ.
    EXPECT_EQ(copy->title()->getSystemFontName(), "NoSuchFontName");
    EXPECT_EQ(copy->fontSize(), 18);
    EXPECT_EQ(buttonRgb(copy->title()->getColor()), buttonRgb(Color3B(10, 20, 30)));
}

TEST_F(ButtonTest, TheFactoryMakesTheThreeImageWidgetsByName) {
    ObjectFactory* factory = ObjectFactory::getInstance();
    // The cast gives null for an unknown name or a wrong class, and the ASSERTs stop the test
    // before such a pointer is used.
    auto* button = dynamic_cast<Button*>(factory->createObject("Button"));
    auto* checkBox = dynamic_cast<CheckBox*>(factory->createObject("CheckBox"));
    auto* view = dynamic_cast<ImageView*>(factory->createObject("ImageView"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(checkBox, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(button->getDescription(), "Button");
    EXPECT_EQ(checkBox->getDescription(), "CheckBox");
    EXPECT_EQ(view->getDescription(), "ImageView");
    // The button and the check box take touches as soon as they are made; an image view does so
    // only after setTouchEnabled(true).
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_TRUE(checkBox->isTouchEnabled());
    EXPECT_FALSE(view->isTouchEnabled());
}

}  // namespace
}  // namespace lumo2d::ui
