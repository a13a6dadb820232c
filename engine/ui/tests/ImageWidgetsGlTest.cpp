// The button and the check box drawn on Mesa: a 160x48 nine-slice button with a bordered 30x30
// tile and the title "OK" in DejaVu Sans, normal and pressed, and a selected 60x60 check box, against
// goldens; and the title's switch to a TrueType font found through a search path.

#include "engine/2d/Label.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/tests/ImageWidgetImages.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumo2d::ui {
namespace {

constexpr const char* kImageWidgetsFontFolder = "/usr/share/fonts/truetype/dejavu";
constexpr const char* kImageWidgetsFont = "DejaVuSans.ttf";

// Opens the title label and the stored font to the tests.
class TitledButton : public Button {
public:
    static TitledButton* create() {
        auto* button = new TitledButton();
        button->init();
        button->autorelease();
        return button;
    }

    Label* title() const { return m_titleRenderer; }
    int fontSize() const { return m_fontSize; }
    FontType fontType() const { return m_type; }
};

class ImageWidgetsGl : public testing::WidgetGlFixture {
protected:
    void SetUp() override {
        WidgetGlFixture::SetUp();
        view.director()->setProjection(Director::Projection::_2D);
        m_searchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(kImageWidgetsFontFolder);
    }
    // Labels made since the last frame go now, with their font atlases, while this test's GL
    // context still holds the atlases' pages.
    void TearDown() override {
        tick();
        FileUtils::getInstance()->setSearchPaths(m_searchPaths);
        WidgetGlFixture::TearDown();
    }

    testing::ImageWidgetImages images;

private:
    std::vector<std::string> m_searchPaths;
};

TEST_F(ImageWidgetsGl, ANineSliceButtonWithATitleNormalAndPressed) {
    Button* button = Button::create();
    button->setScale9Enabled(true);
    button->loadTextureNormal(images.tile);
    button->setContentSize(Size(160, 48));
    button->setTitleFontName(kImageWidgetsFont);
    button->setTitleFontSize(24);
    button->setTitleText("OK");
    button->setPosition(Vec2(240, 160));
    scene->addChild(button);
    tick();
    EXPECT_TRUE(matchesGolden("ui-button-ok"));

    finger.down(Vec2(240, 160));
    tick();
    EXPECT_TRUE(matchesGolden("ui-button-ok-pressed"));
    finger.up();
    tick();
    EXPECT_TRUE(matchesGolden("ui-button-ok"));
}

TEST_F(ImageWidgetsGl, ASelectedCheckBox) {
    CheckBox* checkBox = CheckBox::create();
    checkBox->loadTextures(images.box, images.boxSelected, images.cross, images.boxDisabled, images.crossDisabled);
    checkBox->setSelectedState(true);
    checkBox->ignoreContentAdaptWithSize(false);
    checkBox->setContentSize(Size(60, 60));  // every image drawn twice its size
    checkBox->setPosition(Vec2(240, 160));
    scene->addChild(checkBox);
    tick();
    EXPECT_TRUE(matchesGolden("ui-checkbox-selected"));
}

TEST_F(ImageWidgetsGl, AFontFileSwitchesTheTitleToTrueTypeAtTheStoredSize) {
    TitledButton* button = TitledButton::create();
    button->setTitleFontSize(12.7f);  // a system size, stored as 12
    button->setTitleFontName(kImageWidgetsFont);

    EXPECT_EQ(button->fontType(), Button::FontType::TTF);
    EXPECT_EQ(button->title()->getTTFConfig().fontFilePath, kImageWidgetsFont);
    EXPECT_EQ(button->title()->getTTFConfig().fontSize, 12);

    button->setTitleFontSize(30.9f);
    EXPECT_EQ(button->title()->getTTFConfig().fontSize, 30);
    EXPECT_EQ(button->fontSize(), 30);

    button->setTitleFontName("NoSuchFontName");
    EXPECT_EQ(button->fontType(), Button::FontType::SYSTEM);
    EXPECT_EQ(button->title()->getSystemFontName(), "NoSuchFontName");
}

}  // namespace
}  // namespace lumo2d::ui
