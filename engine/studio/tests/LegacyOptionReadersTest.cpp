// UI files older than version 250: plain image names (a file in the UI file's folder, or a sprite
// frame with "useMergedTexture"), common options that leave what a node lacks alone, char-map cells
// in points, scroll-view direction truncated, and one file of every legacy class read whole.

#include "engine/base/Director.h"
#include "engine/studio/JsonValueReader.h"
#include "engine/studio/WidgetPropertiesReader0250.h"
#include "engine/studio/WidgetReader.h"
#include "engine/studio/tests/OpenWidgets.h"
#include "engine/studio/tests/ReaderFileFixture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UILMTextField.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace lumostudio {
namespace {

using lumo2d::ui::Button;
using lumo2d::ui::Layout;
using lumo2d::ui::ScrollView;
using lumo2d::ui::TextAtlas;
using lumo2d::ui::TextField;
using lumo2d::ui::Widget;
using lumo2d::ui::testing::wh;
using lumo2d::ui::testing::xy;
using testing::OpenButton;
using testing::openCopy;
using testing::UiFileForm;

// Used through openCopy, like the classes of OpenWidgets.h, to read what the legacy builder stored
// in a loading bar. The file test expects direction 1 from it.
class LegacyOpenLoadingBar : public lumo2d::ui::LoadingBar {
public:
    int direction() const { return m_direction; }
    const std::string& fileName() const { return m_textureFile; }
};

class LegacyOpenSlider : public lumo2d::ui::Slider {
public:
    // The order is bar, ball normal, ball pressed, ball disabled, progress bar. The file test
    // compares the list by position, so a change of order here must be made there too.
    std::vector<std::string> fileNames() const {
        return {m_textureFile, m_slidBallNormalTextureFile, m_slidBallPressedTextureFile, m_slidBallDisabledTextureFile,
                m_progressBarTextureFile};
    }
};

// Limit, mask and texts are checked on the renderer, so the tests see what reached the object that
// draws them. The result is null when the renderer is of another class.
lumo2d::ui::UILMTextField* legacyFieldRenderer(TextField* field) {
    return dynamic_cast<lumo2d::ui::UILMTextField*>(field->getVirtualRenderer());
}

class LegacyOptionReaders : public testing::ReaderFileFixture {
protected:
    // The Director is shared by the whole process, and the char-map test sets its scale to 2.
    // Resetting it here also covers a test that left early through a failed ASSERT, since TearDown
    // still runs then.
    void TearDown() override {
        lumo2d::Director::getInstance()->setContentScaleFactorForTesting(1.0f);
        ReaderFileFixture::TearDown();
    }

    // The widget the legacy builder makes of one node with these options, as read from a file under
    // ui/ whose "textures" are `textures`.
    template <typename W>
    W* legacyNode(const std::string& classname, const std::string& options, const std::string& textures = "") {
        rapidjson::Document document;
        // The options are pasted between the braces as they are, so callers pass bare members such
        // as "normal": "" without outer braces and without a trailing comma. The textures text
        // goes into its array in the same way and may be empty.
        const std::string text = R"({"version": "0.2.4.9", "textures": [)" + textures +
                                 R"(], "widgetTree": {"classname": ")" + classname + R"(", "options": {)" + options +
                                 "}}}";
        EXPECT_TRUE(JsonValueReader::parse(document, text.data(), text.size())) << text;
        auto* builder = new WidgetPropertiesReader0250();
        Widget* widget = builder->createWidget(document, "ui/", "ui/legacy-node.json");
        // The builder is released before the widget is looked at, so the widget must not depend on
        // it afterwards.
        builder->release();
        auto* typed = dynamic_cast<W*>(widget);
        // ASSERT_NE cannot be used in a function that returns a value, so a wrong class is
        // reported here and null is returned. Callers stop on null themselves.
        EXPECT_NE(typed, nullptr) << text;
        return typed;
    }
};

TEST_F(LegacyOptionReaders, PlainImageNamesAreFilesBesideTheUiFileOrSpriteFrames) {
    // A plain name gets the UI file's folder in front, so button-normal.png becomes
    // ui/button-normal.png. With useMergedTexture the name stays as written, because it names a
    // sprite frame. An empty name stays empty in both modes and gets no folder. The last name
    // climbs two levels from ui/, out of the resources, and so gives the empty path and a width of
    // 0.
    const struct {
        const char* options;
        const char* normal;
        float width;  // of the normal image as drawn
    } cases[] = {
        {R"("normal": "button-normal.png")", "ui/button-normal.png", 90},
        {R"("normal": "box.png", "useMergedTexture": true)", "box.png", 20},
        {R"("normal": "", "useMergedTexture": true)", "", 0},
        {R"("normal": "")", "", 0},
        {R"("pressed": "button-pressed.png")", "", 0},
        {R"("normal": "../../button-normal.png")", "", 0},
    };
    for (const auto& c : cases) {
        // Each case lists the sheet in "textures", but just the useMergedTexture cases look for a
        // frame; box.png is drawn 20 wide from it.
        auto* button = legacyNode<Button>("Button", c.options, R"("checkbox.plist")");
        ASSERT_NE(button, nullptr);
        // Index 0 is the normal image. Naming the pressed image alone must leave it empty.
        EXPECT_EQ(openCopy<OpenButton>(button)->fileNames()[0], c.normal) << c.options;
        EXPECT_EQ(button->getVirtualRendererSize().width, c.width) << c.options;
    }
}

TEST_F(LegacyOptionReaders, ALegacyNodeKeepsWhatItDoesNotName) {
    auto* builder = new WidgetPropertiesReader0250();
    rapidjson::Document empty;
    // A new document is null, so it has to be made an object to stand for a node with options but
    // no members.
    empty.SetObject();
    // The same empty options go through both readers. The legacy one leaves rotation and scale as
    // set, while WidgetReader writes its defaults, 0 and 1, over them.
    for (bool legacy : {true, false}) {
        Widget* widget = Widget::create();
        // The starting values differ from those defaults, so a reset cannot pass unnoticed, and x
        // and y differ from each other, so a swap would show.
        widget->setRotation(30);
        widget->setScaleX(2);
        widget->setScaleY(3);
        widget->setVisible(false);
        if (legacy) {
            builder->setPropsForWidgetFromJsonDictionary(widget, empty);
        } else {
            WidgetReader::getInstance()->setPropsFromJson(widget, empty);
        }
        EXPECT_EQ(widget->getRotation(), legacy ? 30 : 0) << legacy;
        EXPECT_EQ(widget->getScaleX(), legacy ? 2 : 1) << legacy;
        EXPECT_EQ(widget->getScaleY(), legacy ? 3 : 1) << legacy;
        // From here both readers agree: an absent visibility leaves the widget hidden, and an
        // absent name becomes "default".
        EXPECT_FALSE(widget->isVisible()) << legacy;
        EXPECT_EQ(widget->getName(), "default") << legacy;
    }
    // The loop uses EXPECT checks, which do not return early, so this release is reached even when
    // one of them fails.
    builder->release();
}

// Three ways of having no text are covered: the option is absent, it is a number, and, for the
// font file name, it is null.
TEST_F(LegacyOptionReaders, AbsentTextsAndNamesCountAsEmpty) {
    auto* label = legacyNode<lumo2d::ui::Text>("TextArea", "");
    auto* field = legacyNode<TextField>("TextField", R"("text": 5)");
    auto* bmFont = legacyNode<lumo2d::ui::TextBMFont>("LabelBMFont", R"("fileName": null)");
    ASSERT_TRUE(label != nullptr && field != nullptr && bmFont != nullptr);
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(legacyFieldRenderer(field)->getString(), "");
    EXPECT_EQ(bmFont->getString(), "");
    // The file's folder alone names no font the label can read: it keeps its own.
    EXPECT_EQ(bmFont->getFntFile(), "ui/");
}

TEST_F(LegacyOptionReaders, ACharMapNeedsAllFiveOptionsAndTakesCellsInPoints) {
    lumo2d::Director::getInstance()->setContentScaleFactorForTesting(2.0f);
    // Each fragment ends in a comma and a space so that it can be joined or cut out freely. The
    // closing "x": 1 added at the calls takes up the last comma and keeps the JSON valid.
    const std::string itemWidth = R"("itemWidth": 25, )";
    const std::string rest[] = {R"("stringValue": "90", )", R"("charMapFile": "digits.png", )", R"("itemHeight": 32, )",
                                R"("startCharMap": "0", )"};
    const std::string complete = itemWidth + rest[0] + rest[1] + rest[2] + rest[3];

    auto* atlas = legacyNode<TextAtlas>("LabelAtlas", complete + R"("x": 1)");
    ASSERT_NE(atlas, nullptr);
    // At scale 2 a cell of 25 by 32 pixels is 12.5 by 16 points, and the width is cut to 12.
    EXPECT_EQ(atlas->getItemWidth(), 12);
    EXPECT_EQ(atlas->getItemHeight(), 16);
    EXPECT_EQ(atlas->getCharMapFileName(), "ui/digits.png");
    EXPECT_EQ(atlas->getString(), "90");

    // Six incomplete sets result: one without itemWidth, one with an empty charMapFile, and four
    // from the loop, each lacking one of the other options. The empty name must count as a missing
    // one.
    std::vector<std::string> partial = {rest[0] + rest[1] + rest[2] + rest[3],
                                        itemWidth + rest[0] + R"("charMapFile": "", )" + rest[2] + rest[3]};
    for (const std::string& part : rest) {
        std::string without = complete;
        // Each part was pasted unchanged into complete, so find succeeds. If a fragment were
        // changed in one place only, find would return npos and erase would throw.
        without.erase(without.find(part), part.size());
        partial.push_back(without);
    }
    for (const std::string& options : partial) {
        auto* left = legacyNode<TextAtlas>("LabelAtlas", options + R"("x": 1)");
        ASSERT_NE(left, nullptr);
        // Nothing is applied in part: the width stays 0 even in the sets that do contain
        // itemWidth.
        EXPECT_EQ(left->getCharMapFileName(), "") << options;
        EXPECT_EQ(left->getItemWidth(), 0) << options;
    }
}

TEST_F(LegacyOptionReaders, ATextFieldTakesItsLimitAndMaskOnlyWhenTheyAreOn) {
    const struct {
        const char* options;
        bool limited;
        int maxLength;
        const char* mask;
    } cases[] = {
        {R"("maxLength": 3, "passwordStyleText": "#")", false, 0, "*"},
        {R"("maxLengthEnable": false, "maxLength": 3, "passwordEnable": false, "passwordStyleText": "#")", false, 0,
         "*"},
        {R"("maxLengthEnable": true, "passwordEnable": true)", true, 0, "*"},
        {R"("maxLengthEnable": true, "maxLength": 3, "passwordEnable": true, "passwordStyleText": "#")", true, 3, "#"},
    };
    // A value without its enable flag, or with the flag false, is ignored. A flag without its
    // value switches the feature on with a limit of 0 or the mask "*". Only the last case gives
    // both, and so takes 3 and "#".
    for (const auto& c : cases) {
        auto* field = legacyNode<TextField>("TextField", c.options);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(legacyFieldRenderer(field)->isMaxLengthEnabled(), c.limited) << c.options;
        EXPECT_EQ(legacyFieldRenderer(field)->getMaxLength(), c.maxLength) << c.options;
        EXPECT_EQ(legacyFieldRenderer(field)->getPasswordStyleText(), c.mask) << c.options;
    }
}

TEST_F(LegacyOptionReaders, ANineSliceImageViewTakesItsSizeOnlyFromBothSides) {
    const std::string nine = R"("fileName": "button-normal.png", "width": 10, "height": 10, "scale9Enable": true,
                                "capInsetsX": 10, "capInsetsY": 5, "capInsetsWidth": 70, "capInsetsHeight": 20, )";
    // The plain width and height of 10 are there to tell the outcomes apart. With both scale9
    // sides the size is 60 by 80. With the width alone, 60 is dropped and the size is 10 by 10,
    // not 60 by 10.
    auto* both = legacyNode<lumo2d::ui::ImageView>("ImageView", nine + R"("scale9Width": 60, "scale9Height": 80)");
    auto* one = legacyNode<lumo2d::ui::ImageView>("ImageView", nine + R"("scale9Width": 60)");
    ASSERT_NE(both, nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(wh(both->getContentSize()), std::make_pair(60.0f, 80.0f));
    EXPECT_EQ(wh(one->getContentSize()), std::make_pair(10.0f, 10.0f));
    // Inside lumostudio the name testing finds lumostudio::testing, which holds the open widgets,
    // so the gmock matchers need the leading colons.
    EXPECT_THAT(rect(openCopy<testing::OpenImageView>(both)->capInsets()), ::testing::ElementsAre(10, 5, 70, 20));
}

// Adds nothing to the fixture; it gives the test of the whole file a suite name of its own.
class LegacyWidgetsFile : public LegacyOptionReaders {};

TEST_F(LegacyWidgetsFile, EveryLegacyClassTakesItsOptions) {
    Widget* root = load("legacy-widgets");
    // dynamic_cast passes null through, so the check that follows catches a file that did not load
    // as well as a root of another class.
    auto* panel = dynamic_cast<Layout*>(root);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isClippingEnabled());
    // The type is SOLID, yet the start and end colours checked below are stored too. They have
    // different values, so a mix-up between the three colours would show.
    EXPECT_EQ(panel->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(rgb(panel->getBackGroundColor()), (std::vector<int>{40, 80, 120}));
    EXPECT_EQ(rgb(panel->getBackGroundStartColor()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rgb(panel->getBackGroundEndColor()), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 255);
    EXPECT_EQ(xy(panel->getBackGroundColorVector()), std::make_pair(0.5f, -1.0f));
    EXPECT_EQ(panel->getBackGroundImageFileName(), "");

    auto* button = openCopy<OpenButton>(child<Button>(root, "button"));
    EXPECT_THAT(button->fileNames(),
                ::testing::ElementsAre("ui/button-normal.png", "ui/button-pressed.png", "ui/button-disabled.png"));
    EXPECT_THAT(rect(button->capInsets()[0]), ::testing::ElementsAre(10, 5, 70, 20));
    EXPECT_EQ(wh(button->getContentSize()), std::make_pair(200.0f, 60.0f));
    EXPECT_EQ(xy(button->getPosition()), std::make_pair(120.0f, 240.0f));
    EXPECT_EQ(button->titleText(), "Go");
    EXPECT_EQ(rgb(button->titleColor()), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(button->fontSize(), 18);
    EXPECT_EQ(button->fontName(), "DejaVu Sans");
    // Tags, order and touch are read from the loaded widget itself, while file names, insets and
    // title come from the open copy.
    Widget* original = child<Button>(root, "button");
    EXPECT_EQ(original->getTag(), 7);
    EXPECT_EQ(original->getActionTag(), 70);
    EXPECT_EQ(original->getLocalZOrder(), 3);
    EXPECT_TRUE(original->isTouchEnabled());

    auto* checkBox = openCopy<testing::OpenCheckBox>(child<lumo2d::ui::CheckBox>(root, "checkbox"));
    // These names have no ui/ in front, as with useMergedTexture in the button cases above, while
    // the button and image names of the same file do get the folder. Both kinds of name can
    // therefore stand side by side in one file.
    EXPECT_THAT(checkBox->fileNames(), ::testing::ElementsAre("box.png", "box-selected.png", "cross.png",
                                                              "box-disabled.png", "cross-disabled.png"));
    EXPECT_TRUE(child<lumo2d::ui::CheckBox>(root, "checkbox")->getSelectedState());

    auto* image = openCopy<testing::OpenImageView>(child<lumo2d::ui::ImageView>(root, "image"));
    EXPECT_EQ(image->fileName(), "ui/button-normal.png");
    EXPECT_EQ(wh(image->getContentSize()), std::make_pair(60.0f, 80.0f));

    auto* label = child<lumo2d::ui::Text>(root, "label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Hello");
    EXPECT_EQ(label->getFontSize(), 24);
    EXPECT_EQ(label->getFontName(), "DejaVu Sans");
    EXPECT_TRUE(label->isTouchScaleChangeEnabled());
    EXPECT_EQ(wh(label->getTextAreaSize()), std::make_pair(100.0f, 40.0f));
    EXPECT_EQ(label->getTextHorizontalAlignment(), lumo2d::TextHAlignment::CENTER);
    EXPECT_EQ(label->getTextVerticalAlignment(), lumo2d::TextVAlignment::BOTTOM);
    EXPECT_EQ(rgb(label->getColor()), (std::vector<int>{200, 100, 50}));
    auto* area = child<lumo2d::ui::Text>(root, "area");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getString(), "Two\nlines");
    EXPECT_EQ(wh(area->getTextAreaSize()), std::make_pair(0.0f, 0.0f));

    auto* digits = child<TextAtlas>(root, "digits");
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->getCharMapFileName(), "ui/digits.png");
    EXPECT_EQ(digits->getItemWidth(), 16);
    auto* bmFont = child<lumo2d::ui::TextBMFont>(root, "bmfont");
    ASSERT_NE(bmFont, nullptr);
    EXPECT_EQ(bmFont->getFntFile(), "ui/bmfont/sample.fnt");
    EXPECT_EQ(bmFont->getString(), "AB");

    auto* bar = openCopy<LegacyOpenLoadingBar>(child<lumo2d::ui::LoadingBar>(root, "loading"));
    EXPECT_EQ(bar->fileName(), "ui/button-normal.png");
    EXPECT_EQ(bar->direction(), 1);
    EXPECT_EQ(bar->getPercent(), 40);

    auto* slider = child<lumo2d::ui::Slider>(root, "slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_THAT(openCopy<LegacyOpenSlider>(slider)->fileNames(),
                ::testing::ElementsAre("ui/button-normal.png", "ui/button-pressed.png", "ui/button-pressed.png",
                                       "ui/button-disabled.png", "ui/button-disabled.png"));
    EXPECT_EQ(slider->getContentSize().width, 150);
    EXPECT_EQ(slider->getPercent(), 30);

    auto* field = child<TextField>(root, "field");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(legacyFieldRenderer(field)->getPlaceHolder(), "Name");
    EXPECT_EQ(legacyFieldRenderer(field)->getString(), "ab");
    EXPECT_EQ(wh(field->getTouchSize()), std::make_pair(90.0f, 20.0f));
    EXPECT_EQ(legacyFieldRenderer(field)->getMaxLength(), 5);
    EXPECT_TRUE(legacyFieldRenderer(field)->isPasswordEnabled());
    EXPECT_EQ(legacyFieldRenderer(field)->getPasswordStyleText(), "#");

    // "ListView" is not a legacy class: its node is left out and its siblings load.
    EXPECT_EQ(root->getChildByName("list"), nullptr);
    auto* drag = child<ScrollView>(root, "drag");
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->getDirection(), ScrollView::Direction::VERTICAL);
    EXPECT_EQ(wh(drag->getInnerContainerSize()), std::make_pair(60.0f, 200.0f));
    EXPECT_TRUE(drag->isBounceEnabled());
    // The widget's own colour and its background colour are separate values, and they differ here
    // so that one cannot pass for the other.
    EXPECT_EQ(rgb(drag->getColor()), (std::vector<int>{0, 90, 255}));
    EXPECT_EQ(rgb(drag->getBackGroundColor()), (std::vector<int>{9, 0, 0}));
    // Eleven is the number of children looked up by name above, from "button" to "drag", so a node
    // that was dropped or added unnoticed changes the count. A node added to the file needs this
    // number raised.
    EXPECT_EQ(root->getChildrenCount(), 11);

    // Legacy files have no binary form.
    EXPECT_EQ(load("legacy-widgets", UiFileForm::Stored), nullptr);
    EXPECT_EQ(load("legacy-widgets", UiFileForm::Compressed), nullptr);
}

}  // namespace
}  // namespace lumostudio
