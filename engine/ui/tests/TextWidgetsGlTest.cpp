// The three text widgets on Mesa: Text with a system font or DejaVu Sans from its file, TextAtlas
// from the char-map fixture (cells of 16x32 from "0") and TextBMFont from the sample bitmap font.
// Font kinds and sizes, fitting to a size of the widget's own, touch scale and flips, cloning, the
// char map's start code, a text given before its font, and the factory; a Text and a TextAtlas also
// against goldens.

#include "engine/2d/Label.h"
#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace lumo2d::ui {
namespace {

using testing::wh;
using testing::xy;

constexpr const char* kTextDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string textTestData(const std::string& name) {
    return std::string(std::getenv("LUMORA_TEST_DATA")) + "/" + name;
}

// The label's atlas cache keys a char map by its path alone: cells of another size or another
// start code need another spelling of the fixture's path.
std::string charMapSpelling(const std::string& dots) {
    return textTestData("charmap/" + dots + "charmap.png");
}

Label* labelOf(Widget* widget) {
    return dynamic_cast<Label*>(widget->getVirtualRenderer());
}

class TextWidgetsGl : public testing::WidgetGlFixture {
protected:
    void SetUp() override {
        WidgetGlFixture::SetUp();
        view.director()->setProjection(Director::Projection::_2D);
    }
    // Texts made since the last frame go now, and their font atlases with them, while this test's
    // GL context still holds the atlases' pages: a later test must not find them in the cache.
    void TearDown() override {
        tick();
        WidgetGlFixture::TearDown();
    }

    // A DejaVu Sans text of 24 points.
    static Text* dejaVu(const std::string& string) {
        Text* text = Text::create();
        text->setFontName(kTextDejaVuSans);
        text->setFontSize(24);
        text->setString(string);
        return text;
    }

    // A widget of 100x50 whose label has no size shows it at scale 1 where it was.
    void expectLeftUnfitted(Widget* widget) {
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(100, 50));
        labelOf(widget)->setScale(3);
        scene->addChild(widget);
        tick();
        EXPECT_EQ(labelOf(widget)->getScaleX(), 1.0f) << widget->getDescription();
        EXPECT_EQ(labelOf(widget)->getScaleY(), 1.0f) << widget->getDescription();
        EXPECT_EQ(xy(labelOf(widget)->getPosition()), xy(Vec2::ZERO)) << widget->getDescription();
    }

    // The char-map fixture's "0123" from start "0".
    static TextAtlas* digits() {
        TextAtlas* atlas = TextAtlas::create();
        atlas->setProperty("0123", textTestData("charmap/charmap.png"), 16, 32, "0");
        return atlas;
    }
};

using TextGl = TextWidgetsGl;

TEST_F(TextGl, ReportsThonburiAndKeepsEachFontKindsOwnSize) {
    const Label* defaults = Label::create();
    Text* fresh = Text::create();
    EXPECT_EQ(fresh->getFontName(), "Thonburi");
    EXPECT_EQ(fresh->getFontSize(), 10);
    EXPECT_EQ(fresh->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(fresh->getDescription(), "Label");
    EXPECT_EQ(labelOf(fresh)->getSystemFontName(), defaults->getSystemFontName());
    EXPECT_EQ(labelOf(fresh)->getSystemFontSize(), defaults->getSystemFontSize());

    // A system size set first carries into the TrueType configuration.
    Text* sized = Text::create();
    sized->setFontSize(30);
    sized->setFontName(kTextDejaVuSans);
    EXPECT_EQ(sized->getType(), Text::Type::TTF);
    EXPECT_EQ(labelOf(sized)->getTTFConfig().fontFilePath, kTextDejaVuSans);
    EXPECT_EQ(labelOf(sized)->getTTFConfig().fontSize, 30);

    // A TrueType size does not reach the system font.
    struct Case {
        int systemSize;  // 0 for none set
        float expected;
    };
    for (const Case& c : {Case{0, defaults->getSystemFontSize()}, Case{18, 18.0f}}) {
        Text* text = Text::create();
        if (c.systemSize != 0) {
            text->setFontSize(c.systemSize);
        }
        text->setFontName(kTextDejaVuSans);
        text->setFontSize(40);
        text->setFontName("NoSuchFontName");
        EXPECT_EQ(text->getType(), Text::Type::SYSTEM) << c.systemSize;
        EXPECT_EQ(text->getFontSize(), 40) << c.systemSize;
        EXPECT_EQ(labelOf(text)->getSystemFontName(), "NoSuchFontName") << c.systemSize;
        EXPECT_EQ(labelOf(text)->getSystemFontSize(), c.expected) << c.systemSize;
    }

    // A bare file name found through the search paths is a TrueType file too.
    FileUtils* files = FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->addSearchPath("/usr/share/fonts/truetype/dejavu/", true);
    Text* searched = Text::create();
    searched->setFontName("DejaVuSans.ttf");
    searched->setString("Lumora");
    files->setSearchPaths(searchPaths);
    EXPECT_EQ(searched->getType(), Text::Type::TTF);
    EXPECT_EQ(labelOf(searched)->getTTFConfig().fontFilePath, "DejaVuSans.ttf");
    EXPECT_GT(searched->getContentSize().width, 0);
}

TEST_F(TextGl, TakesTheLabelsSizeOrScalesTheLabelToItsOwn) {
    Text* text = dejaVu("Lumora");
    const Size shown = labelOf(text)->getContentSize();
    EXPECT_GT(shown.width, 0);
    EXPECT_EQ(wh(text->getContentSize()), wh(shown));
    scene->addChild(text);
    tick();
    EXPECT_EQ(labelOf(text)->getScaleX(), 1.0f);
    EXPECT_EQ(xy(labelOf(text)->getPosition()), xy(Vec2(shown.width / 2, shown.height / 2)));

    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(200, 60));
    text->setString("Lumora and more");
    EXPECT_EQ(wh(text->getContentSize()), wh(Size(200, 60)));
    tick();
    const Size boxed = labelOf(text)->getContentSize();
    EXPECT_EQ(wh(labelOf(text)->getDimensions()), wh(Size(200, 60)));
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 200 / boxed.width);
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleY(), 60 / boxed.height);
    EXPECT_EQ(xy(labelOf(text)->getPosition()), xy(Vec2(100, 30)));

    // A label that never had a text has no size: scale 1, left where it was, normal scales kept.
    Text* empty = Text::create();
    empty->setTouchScaleChangeEnabled(true);
    expectLeftUnfitted(empty);
    empty->setHighlighted(true);
    EXPECT_EQ(labelOf(empty)->getScaleX(), 1.5f);
}

TEST_F(TextGl, GrowsByAHalfWhilePressedAndFlipsToUnitScales) {
    struct Case {
        const char* name;
        bool touchScale;
        bool flippedX;
        float pressedX, pressedY, releasedX;
    };
    for (const Case& c : {Case{"off", false, false, 1.0f, 1.0f, 1.0f}, Case{"on", true, false, 1.5f, 1.5f, 1.0f},
                          Case{"flipped", true, true, 1.5f, 1.5f, 1.0f}}) {
        Text* text = dejaVu("Lumora");
        scene->addChild(text);
        tick();
        text->setTouchScaleChangeEnabled(c.touchScale);
        text->setFlippedX(c.flippedX);
        EXPECT_EQ(labelOf(text)->getScaleX(), c.flippedX ? -1.0f : 1.0f) << c.name;
        text->setHighlighted(true);
        if (c.touchScale) {
            EXPECT_EQ(labelOf(text)->getScaleX(), c.pressedX) << c.name;
            EXPECT_EQ(labelOf(text)->getScaleY(), c.pressedY) << c.name;
        }
        text->setHighlighted(false);
        if (c.touchScale) {
            EXPECT_EQ(labelOf(text)->getScaleX(), c.releasedX) << c.name;
            EXPECT_EQ(labelOf(text)->getScaleY(), 1.0f) << c.name;
        }
        text->removeFromParent();
    }
}

TEST_F(TextGl, TruncatesItsAreaAndClonesItsFontTextAlignmentsAndArea) {
    Text* area = Text::create();
    EXPECT_EQ(wh(area->getTextAreaSize()), wh(Size(0, 0)));
    area->setTextAreaSize(Size(100.7f, 20.2f));
    EXPECT_EQ(wh(area->getTextAreaSize()), wh(Size(100, 20)));
    // Sizes from a file that no unsigned side holds end at the range's ends.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    area->setTextAreaSize(Size(kInfinity, -5));
    EXPECT_EQ(wh(area->getTextAreaSize()), wh(Size(4294967040.0f, 0)));
    area->setTextAreaSize(Size(std::numeric_limits<float>::quiet_NaN(), -kInfinity));
    EXPECT_EQ(wh(area->getTextAreaSize()), wh(Size(0, 0)));

    Text* model = Text::create();
    model->setString("AVB");
    model->setFontName(kTextDejaVuSans);
    model->setFontSize(24);
    model->setTextHorizontalAlignment(TextHAlignment::CENTER);
    model->setTextVerticalAlignment(TextVAlignment::CENTER);
    model->setTextAreaSize(Size(200, 50));
    model->setTouchScaleChangeEnabled(true);
    auto* copy = dynamic_cast<Text*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFontName(), kTextDejaVuSans);
    EXPECT_EQ(copy->getType(), Text::Type::TTF);
    EXPECT_EQ(copy->getFontSize(), 24);
    EXPECT_EQ(labelOf(copy)->getTTFConfig().fontSize, 24);
    EXPECT_EQ(copy->getString(), "AVB");
    EXPECT_EQ(copy->getTextHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(copy->getTextVerticalAlignment(), TextVAlignment::CENTER);
    EXPECT_EQ(wh(copy->getTextAreaSize()), wh(Size(200, 50)));
    EXPECT_TRUE(copy->isTouchScaleChangeEnabled());

    // From another class nothing is copied.
    Text* plain = Text::create();
    plain->copyProperties(TextAtlas::create());
    EXPECT_EQ(plain->getFontName(), "Thonburi");
}

TEST_F(TextGl, DrawsLumoraInDejaVuSans) {
    Text* text = dejaVu("Lumora");
    text->setPosition(Vec2(kWidth / 2.0f, kHeight / 2.0f));
    scene->addChild(text);
    tick();
    EXPECT_TRUE(matchesGolden("ui-text-lumora"));
}

// A label that remembers the start code of its last char map.
class StartCodeLabel : public Label {
public:
    bool setCharMap(const std::string& file, int itemWidth, int itemHeight, int startCharMap) override {
        startCodes.push_back(startCharMap);
        return Label::setCharMap(file, itemWidth, itemHeight, startCharMap);
    }
    using Label::setCharMap;

    std::vector<int> startCodes;
};

class StartCodeTextAtlas : public TextAtlas {
public:
    static StartCodeTextAtlas* make() {
        auto* atlas = new StartCodeTextAtlas();
        atlas->init();
        atlas->autorelease();
        return atlas;
    }
    StartCodeLabel* label() { return static_cast<StartCodeLabel*>(m_labelAtlasRenderer); }

protected:
    void initRenderer() override {
        auto* label = new StartCodeLabel();
        label->autorelease();
        m_labelAtlasRenderer = label;
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        addProtectedChild(label, -1, -1);
    }
};

using TextAtlasGl = TextWidgetsGl;

TEST_F(TextAtlasGl, HandsTheLabelTheFirstByteAsASignedStartCode) {
    struct Case {
        const char* start;
        int code;
    };
    const std::vector<Case> cases = {{".", 46}, {"", 0}, {"\xC3\xA9", -61}};
    std::string spelling;
    for (const Case& c : cases) {
        spelling += "./";
        StartCodeTextAtlas* atlas = StartCodeTextAtlas::make();
        atlas->setProperty("0123", charMapSpelling(spelling), 16, 24, c.start);
        EXPECT_EQ(atlas->label()->startCodes, std::vector<int>{c.code}) << c.start;
        scene->addChild(atlas);
        tick();  // drawn with whatever cells the codes reach
        atlas->removeFromParent();
    }
}

TEST_F(TextAtlasGl, TakesTheLabelsSizeOrStretchesTheLabelToItsOwn) {
    TextAtlas* atlas = digits();
    EXPECT_EQ(wh(atlas->getContentSize()), wh(Size(64, 32)));
    EXPECT_EQ(wh(atlas->getVirtualRendererSize()), wh(Size(64, 32)));
    EXPECT_EQ(atlas->getDescription(), "TextAtlas");
    auto* copy = dynamic_cast<TextAtlas*>(atlas->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "0123");
    EXPECT_EQ(copy->getCharMapFileName(), textTestData("charmap/charmap.png"));
    EXPECT_EQ(copy->getItemWidth(), 16);
    EXPECT_EQ(copy->getItemHeight(), 32);
    EXPECT_EQ(copy->getStartCharMap(), "0");
    EXPECT_EQ(wh(copy->getContentSize()), wh(Size(64, 32)));

    TextAtlas* stretched = TextAtlas::create();
    stretched->setProperty("01", charMapSpelling("./"), 25, 25, "0");
    stretched->ignoreContentAdaptWithSize(false);
    stretched->setContentSize(Size(100, 50));
    scene->addChild(stretched);
    tick();
    EXPECT_EQ(wh(labelOf(stretched)->getContentSize()), wh(Size(50, 25)));
    EXPECT_EQ(labelOf(stretched)->getScaleX(), 2.0f);
    EXPECT_EQ(labelOf(stretched)->getScaleY(), 2.0f);
    EXPECT_EQ(xy(labelOf(stretched)->getPosition()), xy(Vec2(50, 25)));

    // A label that never had a text has no size: scale 1, left where it was.
    expectLeftUnfitted(TextAtlas::create());
}

TEST_F(TextAtlasGl, Draws0123FromTheCharMap) {
    TextAtlas* atlas = digits();
    atlas->setPosition(Vec2(kWidth / 2.0f, kHeight / 2.0f));
    scene->addChild(atlas);
    tick();
    EXPECT_TRUE(matchesGolden("ui-textatlas-0123"));
}

using TextBMFontGl = TextWidgetsGl;

TEST_F(TextBMFontGl, HoldsATextUntilItsFontArrives) {
    TextBMFont* text = TextBMFont::create();
    EXPECT_EQ(text->getDescription(), "TextBMFont");
    text->setString("AVB");
    EXPECT_EQ(labelOf(text)->getString(), "");
    EXPECT_EQ(wh(text->getContentSize()), wh(Size(0, 0)));

    auto* fontless = dynamic_cast<TextBMFont*>(text->clone());
    ASSERT_NE(fontless, nullptr);
    EXPECT_EQ(fontless->getString(), "AVB");
    EXPECT_EQ(fontless->getFntFile(), "");
    EXPECT_EQ(labelOf(fontless)->getString(), "");

    const std::string font = textTestData("fonts/sample.fnt");
    text->setFntFile(font);
    EXPECT_EQ(labelOf(text)->getString(), "AVB");
    const Size shown = labelOf(text)->getContentSize();
    EXPECT_GT(shown.width, 0);
    EXPECT_EQ(wh(text->getContentSize()), wh(shown));

    text->setFntFile("");
    EXPECT_EQ(text->getFntFile(), font);
    EXPECT_EQ(wh(text->getContentSize()), wh(shown));
    scene->addChild(text);
    tick();
    EXPECT_EQ(xy(labelOf(text)->getPosition()), xy(Vec2(shown.width / 2, shown.height / 2)));

    auto* copy = dynamic_cast<TextBMFont*>(text->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFntFile(), font);
    EXPECT_EQ(labelOf(copy)->getString(), "AVB");
}

TEST_F(TextWidgetsGl, TheFactoryMakesTheThreeClassesByName) {
    EXPECT_NE(dynamic_cast<Text*>(ObjectFactory::getInstance()->createObject("Text")), nullptr);
    EXPECT_NE(dynamic_cast<TextAtlas*>(ObjectFactory::getInstance()->createObject("TextAtlas")), nullptr);
    EXPECT_NE(dynamic_cast<TextBMFont*>(ObjectFactory::getInstance()->createObject("TextBMFont")), nullptr);
}

}  // namespace
}  // namespace lumo2d::ui
