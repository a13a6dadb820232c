// The readers of the three text widgets: JSON defaults, the text area in both forms, the font
// looked up beside the UI file, binary booleans and colours, and when a char map or a bitmap font
// is set at all.

#include "engine/studio/GUIReader.h"
#include "engine/studio/tests/ReaderFileFixture.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lumostudio {
namespace {

using lumo2d::Size;
using lumo2d::ui::Text;
using lumo2d::ui::TextAtlas;
using lumo2d::ui::TextBMFont;
using lumo2d::ui::Widget;
using lumo2d::ui::testing::wh;
using testing::UiFileForm;

class TextReaders : public testing::ReaderFileFixture {};

TEST_F(TextReaders, AJsonTextWithoutItsOwnOptionsTakesTheDefaults) {
    Widget* root = load("reader-defaults");
    Text* text = child<Text>(root, "text");
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->isTouchScaleChangeEnabled());
    EXPECT_EQ(text->getString(), "Text Label");
    EXPECT_EQ(text->getFontSize(), 20);
    EXPECT_EQ(text->getFontName(), "微软雅黑");
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(wh(text->getTextAreaSize()), wh(Size(0, 0)));
    // One side alone sets no area.
    EXPECT_EQ(wh(child<Text>(root, "area-width")->getTextAreaSize()), wh(Size(0, 0)));
}

TEST_F(TextReaders, BinaryTextsApplyWhatTheyCarry) {
    for (UiFileForm form : {UiFileForm::Stored, UiFileForm::Compressed}) {
        Widget* root = load("reader-binary", form);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(wh(child<Text>(root, "area")->getTextAreaSize()), wh(Size(100, 40)));
        Text* on = child<Text>(root, "touch-on");
        EXPECT_TRUE(on->isTouchScaleChangeEnabled());
        EXPECT_EQ(on->getColor().r, 44);  // 300 taken to its low 8 bits
        EXPECT_EQ(on->getColor().g, 255);
        EXPECT_FALSE(child<Text>(root, "touch-off")->isTouchScaleChangeEnabled());  // "true" is not 1
        // Nothing of its own carried: the widget's font stays.
        EXPECT_EQ(on->getFontName(), "Thonburi");
    }
}

TEST_F(TextReaders, AFontNameIsLookedForBesideTheUiFileFirst) {
    const std::string file = write("ui/fonts.json", R"({"version": "1.6.0.0", "widgetTree": {"classname": "Panel",
        "options": {"width": 10, "height": 10},
        "children": [{"classname": "Text", "options": {"name": "title", "fontName": "fonts/title.ttf"}}]}})");
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    GUIReader* reader = GUIReader::getInstance();

    Text* text = child<Text>(reader->widgetFromJsonFile(file.c_str()), "title");
    EXPECT_EQ(text->getFontName(), "fonts/title.ttf");

    std::filesystem::create_directories(folder / "fonts");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", folder / "fonts/title.ttf");
    files->purgeCachedEntries();
    text = child<Text>(reader->widgetFromJsonFile(file.c_str()), "title");
    EXPECT_EQ(text->getFontName(), (folder / "fonts/title.ttf").string());
    EXPECT_EQ(text->getType(), Text::Type::TTF);
}

TEST_F(TextReaders, AFontNameOutsideTheUiFolderAndSearchPathsIsNotLoaded) {
    const std::filesystem::path outside = std::filesystem::path(write("elsewhere/readme", "")).parent_path();
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", outside / "outside.ttf");
    const std::string file =
        write("ui/escape.json", R"({"version": "1.6.0.0", "widgetTree": {"classname": "Panel",
        "options": {"width": 10, "height": 10}, "children": [
        {"classname": "Text", "options": {"name": "absolute", "fontName": ")" +
                                    (outside / "outside.ttf").string() + R"("}},
        {"classname": "Text", "options": {"name": "climbing", "fontName": "../../../../../../../../)" +
                                    (outside / "outside.ttf").relative_path().string() + R"("}}]}})");
    Widget* root = GUIReader::getInstance()->widgetFromJsonFile(file.c_str());
    for (const char* name : {"absolute", "climbing"}) {
        Text* text = child<Text>(root, name);
        EXPECT_EQ(text->getFontName(), "Thonburi") << name;
        EXPECT_EQ(text->getType(), Text::Type::SYSTEM) << name;
    }
}

TEST_F(TextReaders, CharMapsAreSetOnlyFromAFileBesideTheUiFile) {
    Widget* root = load("reader-defaults");
    // A char map named as a sprite frame: only the common and colour options.
    TextAtlas* frame = child<TextAtlas>(root, "atlas-frame");
    EXPECT_EQ(frame->getString(), "");
    EXPECT_EQ(frame->getCharMapFileName(), "");
    EXPECT_EQ(frame->getColor().r, 10);

    TextAtlas* atlas = child<TextAtlas>(root, "atlas");
    EXPECT_EQ(atlas->getString(), "12345678");
    EXPECT_EQ(atlas->getCharMapFileName(), "ui/digits.png");
    EXPECT_EQ(atlas->getItemWidth(), 24);
    EXPECT_EQ(atlas->getItemHeight(), 32);
    EXPECT_EQ(atlas->getStartCharMap(), "");

    // A bitmap font named as a sprite frame: the text is kept and nothing is drawn.
    TextBMFont* label = child<TextBMFont>(root, "bmfont-frame");
    EXPECT_EQ(label->getString(), "kept");
    EXPECT_EQ(label->getFntFile(), "");
    EXPECT_EQ(wh(label->getVirtualRendererSize()), wh(Size(0, 0)));
}

TEST_F(TextReaders, BinaryCharMapsTakeTheirCellsAndNeedAFile) {
    Widget* root = load("reader-binary", UiFileForm::Stored);
    ASSERT_NE(root, nullptr);
    TextAtlas* cell = child<TextAtlas>(root, "cell");
    EXPECT_EQ(cell->getString(), "42");
    const std::string digits = GUIReader::getInstance()->getFilePath() + "digits.png";
    EXPECT_EQ(cell->getCharMapFileName(), digits);
    EXPECT_EQ(cell->getItemWidth(), 16);   // 16.9 cut toward zero
    EXPECT_EQ(cell->getItemHeight(), 32);  // not carried
    EXPECT_EQ(child<TextAtlas>(root, "no-map")->getString(), "");
    // A resource with two members carries no type: a file.
    EXPECT_EQ(child<TextAtlas>(root, "short-resource")->getCharMapFileName(), digits);
}

}  // namespace
}  // namespace lumostudio
