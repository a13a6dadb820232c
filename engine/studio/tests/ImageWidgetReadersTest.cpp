// The readers of the button, check box and image view: what a JSON node without its own keys
// gives, nine-slice sizes and insets in both forms, the binary title colour and font, check-box
// frames by name, and the reader names found through the object factory.

#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/ObjectFactory.h"
#include "engine/studio/ButtonReader.h"
#include "engine/studio/CheckBoxReader.h"
#include "engine/studio/ImageViewReader.h"
#include "engine/studio/TextAtlasReader.h"
#include "engine/studio/TextBMFontReader.h"
#include "engine/studio/TextReader.h"
#include "engine/studio/WidgetPropertiesReader.h"
#include "engine/studio/tests/OpenWidgets.h"
#include "engine/studio/tests/ReaderFileFixture.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumostudio {
namespace {

using lumo2d::Rect;
using lumo2d::Size;
using lumo2d::ui::Button;
using lumo2d::ui::CheckBox;
using lumo2d::ui::ImageView;
using lumo2d::ui::Widget;
using lumo2d::ui::testing::wh;
using testing::OpenButton;
using testing::OpenCheckBox;
using testing::openCopy;
using testing::OpenImageView;
using testing::UiFileForm;

class ImageWidgetReaders : public testing::ReaderFileFixture {};

TEST_F(ImageWidgetReaders, AJsonButtonWithoutItsOwnKeysTakesTheTitleDefaults) {
    Widget* root = load("reader-defaults");
    // The title properties are read through the OpenButton that openCopy returns; checks that
    // concern the live widget use the loaded button itself.
    auto* button = openCopy<OpenButton>(child<Button>(root, "plain"));

    EXPECT_FALSE(button->isScale9Enabled());
    // No image key in the file leaves each name empty, with no folder put in front of it.
    EXPECT_THAT(button->fileNames(), ::testing::Each(""));
    EXPECT_EQ(button->titleText(), "");
    EXPECT_EQ(rgb(button->titleColor()), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(button->fontSize(), 14);
    EXPECT_EQ(button->fontName(), "微软雅黑");
}

TEST_F(ImageWidgetReaders, AJsonNineSliceButtonGivesItsInsetsToAllThreeImages) {
    Widget* root = load("reader-defaults");
    auto* insets = openCopy<OpenButton>(child<Button>(root, "insets"));
    EXPECT_EQ(insets->fileNames(),
              (std::vector<std::string>{"ui/button-normal.png", "ui/button-pressed.png", "ui/button-disabled.png"}));
    // The file gives one set of insets and the reader hands it to the normal, pressed and disabled
    // image alike, so each rectangle must be equal.
    for (const Rect& r : insets->capInsets()) {
        EXPECT_EQ(rect(r), (std::vector<float>{10, 5, 20, 8}));
    }
    // Taken from the loaded button and not from the copy: the widget storing the insets is not
    // enough, the sprite that draws the normal image must have received them too.
    auto* normal = dynamic_cast<lumo2d::extension::Scale9Sprite*>(child<Button>(root, "insets")->getVirtualRenderer());
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(rect(normal->getCapInsets()), (std::vector<float>{10, 5, 20, 8}));

    // Without inset members the zero rectangle; one size key alone leaves the common size.
    Button* bare = child<Button>(root, "no-insets");
    for (const Rect& r : openCopy<OpenButton>(bare)->capInsets()) {
        EXPECT_EQ(rect(r), (std::vector<float>{0, 0, 0, 0}));
    }
    EXPECT_EQ(wh(bare->getContentSize()), wh(Size(30, 20)));
}

TEST_F(ImageWidgetReaders, BinaryButtonsEndWithTheirDeferredSizeAndTitleColour) {
    for (UiFileForm form : {UiFileForm::Stored, UiFileForm::Compressed}) {
        Widget* root = load("reader-binary", form);
        // Ends the test when a form fails to load, before the child lookups use the root.
        ASSERT_NE(root, nullptr);
        // Nine-slice without "scale9Width" or "scale9Height": 0 x 0, whatever "width" and "height" say.
        EXPECT_EQ(wh(child<Button>(root, "nine-no-size")->getContentSize()), wh(Size(0, 0)));

        auto* title = openCopy<OpenButton>(child<Button>(root, "title"));
        EXPECT_EQ(rgb(title->titleColor()), (std::vector<int>{44, 255, 255}));
        EXPECT_EQ(title->fontSize(), 22);
        // The JSON reader would set a default font here; in binary a missing font key leaves the
        // widget's constructor value in place.
        EXPECT_EQ(title->fontName(), "Thonburi");  // the button's own: binary has no font default
    }
}

TEST_F(ImageWidgetReaders, CheckBoxFramesAreShownByNameAndTheBoxStartsUnselected) {
    Widget* root = load("reader-defaults");
    auto* checkBox = child<CheckBox>(root, "checkbox");
    ASSERT_NE(checkBox, nullptr);
    // Read from the loaded box before anything is clicked or copied.
    EXPECT_FALSE(checkBox->getSelectedState());

    auto* open = openCopy<OpenCheckBox>(checkBox);
    // The order matters: the loop below pairs name i with renderer i, so this list has to follow
    // the order in which OpenCheckBox returns both.
    const std::vector<std::string> frames = {"box.png", "box-selected.png", "cross.png", "box-disabled.png",
                                             "cross-disabled.png"};
    EXPECT_EQ(open->fileNames(), frames);
    auto* cache = lumo2d::SpriteFrameCache::getInstance();
    for (size_t i = 0; i < frames.size(); ++i) {
        // A stored name proves little by itself, so the frame is fetched from the cache and the
        // renderer must be showing it. A null frame means that the sheet was not loaded, and the
        // test stops there.
        lumo2d::SpriteFrame* frame = cache->getSpriteFrameByName(frames[i]);
        ASSERT_NE(frame, nullptr) << frames[i];
        EXPECT_TRUE(open->renderers()[i]->isFrameDisplayed(frame)) << frames[i];
    }
}

TEST_F(ImageWidgetReaders, ImageViewNineSliceSizes) {
    // JSON without size or insets: 80 x 80 and insets (0, 0, 1, 1).
    auto* nine = openCopy<OpenImageView>(child<ImageView>(load("reader-defaults"), "nine"));
    EXPECT_EQ(wh(nine->getContentSize()), wh(Size(80, 80)));
    EXPECT_EQ(rect(nine->capInsets()), (std::vector<float>{0, 0, 1, 1}));
    // The stored name already includes the folder of the UI file, not just the name written in the
    // node.
    EXPECT_EQ(nine->fileName(), "ui/button-normal.png");

    // Binary: the common size replaces "scale9Width" and "scale9Height".
    auto* image = child<ImageView>(load("reader-binary", UiFileForm::Stored), "image");
    ASSERT_NE(image, nullptr);
    // Nine-slice has to be on for the size check to mean anything: it shows that the common 200 x
    // 50 wins even for an image that is stretched.
    EXPECT_TRUE(image->isScale9Enabled());
    EXPECT_EQ(wh(image->getContentSize()), wh(Size(200, 50)));
}

TEST_F(ImageWidgetReaders, TheSixReadersAreFoundByNameAndByWidget) {
    // Called first so that the GUIReader exists before the factory is asked for readers by name.
    GUIReader::getInstance();
    auto* factory = lumo2d::ObjectFactory::getInstance();
    // Each row ties a reader's name to its singleton and to a widget of the class it serves; a new
    // reader of this group needs a row here.
    const struct {
        const char* name;
        WidgetReader* reader;
        Widget* widget;
    } rows[] = {
        {"ButtonReader", ButtonReader::getInstance(), Button::create()},
        {"CheckBoxReader", CheckBoxReader::getInstance(), CheckBox::create()},
        {"ImageViewReader", ImageViewReader::getInstance(), ImageView::create()},
        {"TextReader", TextReader::getInstance(), lumo2d::ui::Text::create()},
        {"TextAtlasReader", TextAtlasReader::getInstance(), lumo2d::ui::TextAtlas::create()},
        {"TextBMFontReader", TextBMFontReader::getInstance(), lumo2d::ui::TextBMFont::create()},
    };
    for (const auto& row : rows) {
        // Compares pointers: the factory must return the shared instance and not a newly made
        // reader. The check after it goes the other way, from a widget to the name, so a file's
        // class and a live widget lead to the same reader.
        EXPECT_EQ(factory->createObject(row.name), row.reader) << row.name;
        EXPECT_EQ(WidgetPropertiesReader::getWidgetReaderClassName(row.widget), row.name);
    }
}

}  // namespace
}  // namespace lumostudio
