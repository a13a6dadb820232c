// One UI file with a widget of each reader, read from JSON, stored ".uib" and compressed ".uib":
// the three trees are equal, the char map and the bitmap font load from beside the file.

#include "engine/2d/SpriteFrameCache.h"
#include "engine/studio/tests/OpenWidgets.h"
#include "engine/studio/tests/ReaderFileFixture.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace lumostudio {
namespace {

using lumo2d::ui::Button;
using lumo2d::ui::CheckBox;
using lumo2d::ui::ImageView;
using lumo2d::ui::Text;
using lumo2d::ui::TextAtlas;
using lumo2d::ui::TextBMFont;
using lumo2d::ui::Widget;
using testing::OpenButton;
using testing::OpenCheckBox;
using testing::openCopy;
using testing::OpenImageView;
using testing::UiFileForm;

// Prints a rectangle as x,y,width,height, so an inset with origin (10, 5) and size 70 x 20 reads
// "10,5,70,20", the form the expectations below search for.
std::ostream& operator<<(std::ostream& out, const lumo2d::Rect& r) {
    return out << r.origin.x << "," << r.origin.y << "," << r.size.width << "," << r.size.height;
}

// A file name with the UI file's folder, which differs between the forms, as "<folder>/".
std::string readerFileName(const std::string& name) {
    // The folder is read from the reader singleton at the time of the call, so a widget has to be
    // described before the next form is loaded.
    const std::string& folder = lumostudio::GUIReader::getInstance()->getFilePath();
    // Only a leading match is replaced; a name from elsewhere stays as it is and would show up in
    // the comparison. The folder string carries its own trailing slash, which is why the
    // replacement text ends in one too.
    return name.compare(0, folder.size(), folder) == 0 ? "<folder>/" + name.substr(folder.size()) : name;
}

// Everything the readers set on one widget, as text.
std::string describeReaderWidget(Widget* widget) {
    // The common properties come first, then the part of the first class in the chain that the
    // widget casts to. A widget of none of these classes gives the common part alone.
    std::ostringstream out;
    // The channels and the opacity are cast to int before printing, as a stream would write a
    // byte-sized value as a character.
    const lumo2d::Color3B colour = widget->getColor();
    out << widget->getDescription() << " " << widget->getName() << " pos " << widget->getPosition().x << ","
        << widget->getPosition().y << " size " << widget->getContentSize().width << "x"
        << widget->getContentSize().height << " anchor " << widget->getAnchorPoint().x << ","
        << widget->getAnchorPoint().y << " colour " << int(colour.r) << "," << int(colour.g) << "," << int(colour.b)
        << " opacity " << int(widget->getOpacity()) << " touch " << widget->isTouchEnabled() << " flip "
        << widget->isFlippedX() << widget->isFlippedY();
    if (auto* button = dynamic_cast<Button*>(widget)) {
        auto* open = openCopy<OpenButton>(button);
        out << " nine " << open->isScale9Enabled();
        for (const std::string& name : open->fileNames()) {
            out << " " << readerFileName(name);
        }
        // Each inset rectangle gets its own brackets, so the number and the order of the
        // rectangles count in the comparison as well as their values.
        for (const lumo2d::Rect& r : open->capInsets()) {
            out << " [" << r << "]";
        }
        const lumo2d::Color3B title = open->titleColor();
        out << " title " << open->titleText() << " " << int(title.r) << "," << int(title.g) << "," << int(title.b)
            << " " << open->fontName() << " " << open->fontSize();
    } else if (auto* checkBox = dynamic_cast<CheckBox*>(widget)) {
        // These names are printed without the folder replacement, so the trees are equal only if
        // the check box's names do not depend on the form's folder.
        for (const std::string& name : openCopy<OpenCheckBox>(checkBox)->fileNames()) {
            out << " " << name;
        }
        out << " selected " << checkBox->getSelectedState();
    } else if (auto* image = dynamic_cast<ImageView*>(widget)) {
        auto* open = openCopy<OpenImageView>(image);
        out << " nine " << open->isScale9Enabled() << " " << readerFileName(open->fileName()) << " ["
            << open->capInsets() << "]";
    } else if (auto* text = dynamic_cast<Text*>(widget)) {
        // The two alignments are printed as numbers with nothing between them: "align 12" is
        // horizontal 1 and vertical 2.
        out << " text " << text->getString() << " " << text->getFontName() << " " << text->getFontSize() << " area "
            << text->getTextAreaSize().width << "x" << text->getTextAreaSize().height << " align "
            << int(text->getTextHorizontalAlignment()) << int(text->getTextVerticalAlignment()) << " touch scale "
            << text->isTouchScaleChangeEnabled();
    } else if (auto* atlas = dynamic_cast<TextAtlas*>(widget)) {
        // The order is string, char map file, cell size, first character: "9081726354
        // <folder>/digits.png 16x24 0" means cells of 16 x 24 that start at the character 0.
        out << " atlas " << atlas->getString() << " " << readerFileName(atlas->getCharMapFileName()) << " "
            << atlas->getItemWidth() << "x" << atlas->getItemHeight() << " " << atlas->getStartCharMap();
    } else if (auto* font = dynamic_cast<TextBMFont*>(widget)) {
        out << " font " << readerFileName(font->getFntFile()) << " " << font->getString();
    }
    return out.str();
}

class WidgetReaderTwins : public testing::ReaderFileFixture {};

TEST_F(WidgetReaderTwins, TheThreeFormsOfOneFileGiveEqualTrees) {
    // One text per form, in the order of kForms. The widgets are looked up by name in a fixed
    // order, so the texts compare line by line.
    std::string trees[3];
    for (int i = 0; i < 3; ++i) {
        Widget* root = load("readers", kForms[i]);
        ASSERT_NE(root, nullptr) << i;
        for (const char* name : {"button", "checkbox", "image", "text", "digits", "bmfont"}) {
            Widget* widget = child<Widget>(root, name);
            ASSERT_NE(widget, nullptr) << name;
            trees[i] += describeReaderWidget(widget) + "\n";
        }
        // Drops the shared sprite frames before the next form loads, so that a form cannot pass by
        // finding frames that an earlier one left in the cache.
        lumo2d::SpriteFrameCache::destroyInstance();
    }
    // Comparing both other forms with the first is enough, since equality with it makes them equal
    // to each other.
    EXPECT_EQ(trees[1], trees[0]);
    EXPECT_EQ(trees[2], trees[0]);
    // The values the file gives, not only equal ones.
    EXPECT_NE(trees[0].find("title Go 10,20,30 DejaVu Sans 18"), std::string::npos) << trees[0];
    // The same inset has to appear three times in a row, once for each rectangle the button
    // reports.
    EXPECT_NE(trees[0].find("[10,5,70,20] [10,5,70,20] [10,5,70,20]"), std::string::npos) << trees[0];
    EXPECT_NE(trees[0].find("atlas 9081726354 <folder>/digits.png 16x24 0"), std::string::npos) << trees[0];
    EXPECT_NE(trees[0].find("font <folder>/bmfont/sample.fnt AVB"), std::string::npos) << trees[0];
    EXPECT_NE(trees[0].find("area 100x40 align 12 touch scale 1"), std::string::npos) << trees[0];
}

}  // namespace
}  // namespace lumostudio
