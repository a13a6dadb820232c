// The readers of the loading bar, slider and text field, read from the JSON file and its binary
// twins: percents the bar keeps or takes, cap insets only with nine-slice, the nine-sliced slider's
// length and the thumb after a layout pass, the text field's JSON defaults, its length limit and
// password mask; and every container and bar reader found by name through the object factory.

#include "engine/base/ObjectFactory.h"
#include "engine/studio/LayoutReader.h"
#include "engine/studio/ListViewReader.h"
#include "engine/studio/LoadingBarReader.h"
#include "engine/studio/PageViewReader.h"
#include "engine/studio/ScrollViewReader.h"
#include "engine/studio/SliderReader.h"
#include "engine/studio/TextFieldReader.h"
#include "engine/studio/WidgetPropertiesReader.h"
#include "engine/studio/tests/OpenWidgets.h"
#include "engine/studio/tests/ReaderFileFixture.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UILMTextField.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumostudio {
namespace {

using lumo2d::ui::LoadingBar;
using lumo2d::ui::Slider;
using lumo2d::ui::TextField;
using lumo2d::ui::UILMTextField;
using lumo2d::ui::Widget;
using lumo2d::ui::testing::wh;
using testing::openCopy;
using testing::OpenLoadingBar;
using testing::OpenTextField;
using testing::UiFileForm;

UILMTextField* barFieldRenderer(TextField* field) {
    return dynamic_cast<UILMTextField*>(field->getVirtualRenderer());
}

// The slider's thumb: the one protected child that holds the three thumb images.
lumo2d::Node* barSliderThumb(Slider* slider) {
    for (lumo2d::Node* node : slider->getProtectedChildren()) {
        if (node->getChildrenCount() == 3) {
            return node;
        }
    }
    return nullptr;
}

class BarReaders : public testing::ReaderFileFixture {};

TEST_F(BarReaders, ALoadingBarTakesOnlyAPercentItAccepts) {
    for (const UiFileForm form : kForms) {
        Widget* root = load("bars", form);
        ASSERT_NE(root, nullptr);
        auto* bar = child<LoadingBar>(root, "bar");
        auto* refused = child<LoadingBar>(root, "bar-refused");
        auto* nine = child<LoadingBar>(root, "bar-nine");
        ASSERT_TRUE(bar != nullptr && refused != nullptr && nine != nullptr);
        // Without a percent: 100 (JSON) or the bar's own 100 (binary); 250 is refused.
        EXPECT_EQ(bar->getPercent(), 100);
        EXPECT_EQ(refused->getPercent(), 100);
        EXPECT_EQ(nine->getPercent(), 30);
        // No size in the file: a bar that ignores size keeps its image's.
        EXPECT_EQ(wh(bar->getContentSize()), std::pair(100.0f, 10.0f));
    }
}

TEST_F(BarReaders, LoadingBarInsetsApplyOnlyWithNineSlice) {
    for (const UiFileForm form : kForms) {
        Widget* root = load("bars", form);
        ASSERT_NE(root, nullptr);
        auto* plain = openCopy<OpenLoadingBar>(child<LoadingBar>(root, "bar-no-nine"));
        auto* nine = openCopy<OpenLoadingBar>(child<LoadingBar>(root, "bar-nine"));
        EXPECT_EQ(rect(plain->capInsets()), (std::vector<float>{0, 0, 0, 0}));
        EXPECT_EQ(rect(nine->capInsets()),
                  form == UiFileForm::Json ? std::vector<float>({5, 0, 1, 1}) : std::vector<float>({5, 0, 0, 0}));
    }
}

TEST_F(BarReaders, ANineSliceSliderLengthAndTheThumbAfterTheLayoutPass) {
    for (const UiFileForm form : kForms) {
        Widget* root = load("bars", form);
        ASSERT_NE(root, nullptr);
        auto* nine = child<Slider>(root, "slider-nine");
        auto* slider = child<Slider>(root, "slider");
        ASSERT_TRUE(nine != nullptr && slider != nullptr);
        // Without "length": 290 in JSON, 0 in binary.
        EXPECT_EQ(nine->getContentSize().width, form == UiFileForm::Json ? 290 : 0);

        EXPECT_EQ(slider->getPercent(), 40);
        scene->addChild(root);
        tick();
        lumo2d::Node* thumb = barSliderThumb(slider);
        ASSERT_NE(thumb, nullptr);
        EXPECT_FLOAT_EQ(thumb->getPositionX(), 0.4f * slider->getContentSize().width);
        EXPECT_EQ(slider->getContentSize().width, 100);
        root->removeFromParent();
    }
}

TEST_F(BarReaders, AJsonTextFieldWithoutItsOwnKeysTakesTheDefaults) {
    auto* field = child<TextField>(load("bars"), "field");
    ASSERT_NE(field, nullptr);
    UILMTextField* renderer = barFieldRenderer(field);
    ASSERT_NE(renderer, nullptr);
    auto* open = openCopy<OpenTextField>(field);
    EXPECT_EQ(renderer->getPlaceHolder(), "input words here");
    EXPECT_EQ(renderer->getString(), "Text Tield");
    EXPECT_EQ(open->fontSize(), 20);
    EXPECT_EQ(open->fontName(), "微软雅黑");
    EXPECT_FALSE(renderer->isMaxLengthEnabled());
    EXPECT_FALSE(renderer->isPasswordEnabled());
    EXPECT_EQ(wh(field->getTouchSize()), std::pair(0.0f, 0.0f));
}

TEST_F(BarReaders, TheLengthLimitAndThePasswordMask) {
    // JSON: the limit without a length is 10 and cuts the text set before it.
    Widget* json = load("bars");
    UILMTextField* limited = barFieldRenderer(child<TextField>(json, "field-limit"));
    ASSERT_NE(limited, nullptr);
    EXPECT_TRUE(limited->isMaxLengthEnabled());
    EXPECT_EQ(limited->getMaxLength(), 10);
    EXPECT_EQ(limited->getString(), "abcdefghij");

    for (const UiFileForm form : kForms) {
        Widget* root = load("bars", form);
        ASSERT_NE(root, nullptr);
        // A two-letter mask is stored by the widget; its renderer keeps "*".
        auto* password = child<TextField>(root, "field-password");
        ASSERT_NE(password, nullptr);
        EXPECT_TRUE(barFieldRenderer(password)->isPasswordEnabled());
        EXPECT_EQ(openCopy<OpenTextField>(password)->passwordStyleText(), "ab");
        EXPECT_EQ(barFieldRenderer(password)->getPasswordStyleText(), "*");
    }

    // Binary: a length alone is stored with the limit left off.
    UILMTextField* length = barFieldRenderer(child<TextField>(load("bars", UiFileForm::Stored), "field-length"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->getMaxLength(), 4);
    EXPECT_FALSE(length->isMaxLengthEnabled());
    EXPECT_EQ(length->getString(), "abcdefg");
}

TEST_F(BarReaders, TheContainerAndBarReadersAreFoundByName) {
    GUIReader::getInstance();
    struct Case {
        const char* name;
        lumo2d::Ref* reader;
        Widget* widget;
    };
    const Case cases[] = {
        {"LayoutReader", LayoutReader::getInstance(), lumo2d::ui::Layout::create()},
        {"ScrollViewReader", ScrollViewReader::getInstance(), lumo2d::ui::ScrollView::create()},
        {"ListViewReader", ListViewReader::getInstance(), lumo2d::ui::ListView::create()},
        {"PageViewReader", PageViewReader::getInstance(), lumo2d::ui::PageView::create()},
        {"LoadingBarReader", LoadingBarReader::getInstance(), LoadingBar::create()},
        {"SliderReader", SliderReader::getInstance(), Slider::create()},
        {"TextFieldReader", TextFieldReader::getInstance(), TextField::create()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lumo2d::ObjectFactory::getInstance()->createObject(c.name), c.reader) << c.name;
        EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName(c.widget), c.name);
    }
}

}  // namespace
}  // namespace lumostudio
