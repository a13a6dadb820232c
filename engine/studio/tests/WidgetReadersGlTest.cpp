// A UI file drawn on Mesa: its nine-slice button of 200 x 60 keeps the corners of its 90 x 30 image
// and stretches the centre, and its char-map text puts each digit in the cell of the char map that
// the digit names (every cell of the fixture's char map has a background colour of its own); a
// gradient panel shows its two colours at the two ends of its vector, and a vertical list shows
// its three image items from the top, the spacing between them. A legacy file shows the same
// button over its panel's background colour.

#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/GUIReader.h"
#include "engine/studio/tests/UiFileFixture.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace lumostudio {
namespace {

using ReaderPixel = std::array<int, 3>;

class WidgetReadersGl : public lumo2d::ui::testing::WidgetGlFixture {
protected:
    void SetUp() override {
        WidgetGlFixture::SetUp();
        view.director()->setProjection(lumo2d::Director::Projection::_2D);
        m_searchPaths = lumo2d::FileUtils::getInstance()->getSearchPaths();
        lumo2d::FileUtils::getInstance()->addSearchPath(std::string(std::getenv("LUMORA_TEST_DATA")) + "/studio/ui");
    }
    void TearDown() override {
        tick();
        lumo2d::FileUtils::getInstance()->setSearchPaths(m_searchPaths);
        lumo2d::FileUtils::getInstance()->purgeCachedEntries();
        WidgetGlFixture::TearDown();
    }

    // Whether the pixel is the colour, each channel within 1.
    ::testing::AssertionResult near(int x, int y, ReaderPixel expected) {
        const std::array<uint8_t, 4> p = view.pixel(x, y);
        for (int i = 0; i < 3; ++i) {
            if (std::abs(p[i] - expected[i]) > 1) {
                return ::testing::AssertionFailure()
                       << "(" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
            }
        }
        return ::testing::AssertionSuccess();
    }

private:
    std::vector<std::string> m_searchPaths;
};

TEST_F(WidgetReadersGl, ANineSliceButtonAndACharMapTextFromAUiFile) {
    lumo2d::ui::Widget* root = GUIReader::getInstance()->widgetFromJsonFile("ui/readers.json");
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    tick();
    view.finish();

    // The button spans (20, 210) to (220, 270); its image's corners are 10 x 5.
    EXPECT_TRUE(near(22, 268, {255, 0, 0}));
    EXPECT_TRUE(near(217, 268, {0, 255, 0}));
    EXPECT_TRUE(near(22, 212, {0, 0, 255}));
    EXPECT_TRUE(near(217, 212, {255, 255, 0}));
    EXPECT_TRUE(near(60, 240, {128, 128, 128}));
    // Unscaled corners: drawn plain, the red corner would reach 22 across and 10 down.
    EXPECT_TRUE(near(35, 268, {128, 128, 128}));
    EXPECT_TRUE(near(22, 262, {128, 128, 128}));
    EXPECT_TRUE(near(200, 225, {128, 128, 128}));

    // "9081726354" from (240, 60), cells of 16 x 24; the cell of digit d has red 20 d + 20.
    const std::string digits = "9081726354";
    for (size_t i = 0; i < digits.size(); ++i) {
        const int d = digits[i] - '0';
        EXPECT_TRUE(near(240 + 16 * static_cast<int>(i) + 1, 61, {20 * d + 20, 32, 64})) << digits[i];
        EXPECT_TRUE(near(240 + 16 * static_cast<int>(i) + 14, 82, {20 * d + 20, 32, 64})) << digits[i];
    }
}

TEST_F(WidgetReadersGl, AGradientPanelAndAListOfImages) {
    lumo2d::ui::Widget* root = GUIReader::getInstance()->widgetFromJsonFile("ui/containers-gl.json");
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    tick();
    tick();
    view.finish();

    // The panel spans (40, 20) to (440, 120); its vector runs left to right.
    EXPECT_TRUE(near(40, 70, {200, 40, 40}));
    EXPECT_TRUE(near(439, 70, {40, 40, 200}));
    EXPECT_TRUE(near(240, 70, {120, 40, 120}));

    // The list spans (40, 160) to (100, 260); items of 40 x 20 from its top, 10 apart.
    const ReaderPixel items[] = {{192, 48, 48}, {48, 192, 48}, {48, 48, 192}};
    for (int i = 0; i < 3; ++i) {
        const int top = 260 - 30 * i;
        EXPECT_TRUE(near(41, top - 1, items[i])) << i;
        EXPECT_TRUE(near(78, top - 19, items[i])) << i;
        EXPECT_TRUE(near(60, top - 25, {0, 0, 0})) << i;
    }
}

TEST_F(WidgetReadersGl, ALegacyFileShowsItsButtonOnThePanelsBackground) {
    lumo2d::ui::Widget* root = GUIReader::getInstance()->widgetFromJsonFile("ui/legacy-widgets.json");
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    tick();
    view.finish();

    // The same 200 x 60 nine-slice button as above, over a panel of solid (40, 80, 120).
    EXPECT_TRUE(near(22, 268, {255, 0, 0}));
    EXPECT_TRUE(near(217, 212, {255, 255, 0}));
    EXPECT_TRUE(near(60, 240, {128, 128, 128}));
    EXPECT_TRUE(near(470, 310, {40, 80, 120}));
    EXPECT_TRUE(near(5, 150, {40, 80, 120}));
}

}  // namespace
}  // namespace lumostudio
