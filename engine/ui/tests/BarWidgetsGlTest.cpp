// The loading bar and the slider drawn on Mesa, read back along one row: which pixels the bar fills
// from either edge, and where the slider's progress ends and its thumb stands.

#include "engine/base/Director.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/tests/BarImages.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace lumo2d::ui {
namespace {

using testing::Rgb;

class BarWidgetsGl : public testing::WidgetGlFixture {
protected:
    void SetUp() override {
        WidgetGlFixture::SetUp();
        view.director()->setProjection(Director::Projection::_2D);
    }

    // Puts the widget's lower left corner at (0, y).
    void place(Widget* widget, float y) {
        widget->setAnchorPoint(Vec2::ZERO);
        widget->setPosition(Vec2(0, y));
        scene->addChild(widget);
    }

    // The colour of each of the first `width` pixels of row `y`, "-" for one that is none of the
    // images' colours.
    std::string row(int y, int width, const std::vector<std::pair<char, Rgb>>& colours) {
        view.finish();
        const std::vector<uint8_t> got = view.region(0, y, width, 1);
        std::string out;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &got[size_t(x) * 4];
            char seen = '-';
            for (const auto& [name, c] : colours) {
                if (std::abs(p[0] - c[0]) <= 1 && std::abs(p[1] - c[1]) <= 1 && std::abs(p[2] - c[2]) <= 1) {
                    seen = name;
                }
            }
            out += seen;
        }
        return out;
    }

    testing::BarImages images;
};

TEST_F(BarWidgetsGl, ALoadingBarFillsItsShareFromEitherEdge) {
    LoadingBar* left = LoadingBar::create();
    left->loadTexture(images.bar);
    left->setPercent(25);
    place(left, 100);
    LoadingBar* right = LoadingBar::create();
    right->setDirection(1);
    right->loadTexture(images.bar);  // its layout pass puts the image at the right edge
    right->setPercent(25);
    place(right, 200);
    tick();

    const std::vector<std::pair<char, Rgb>> colours = {{'B', testing::kBarColour}};
    EXPECT_EQ(row(110, 220, colours), std::string(50, 'B') + std::string(170, '-'));
    EXPECT_EQ(row(210, 220, colours), std::string(150, '-') + std::string(50, 'B') + std::string(20, '-'));
}

TEST_F(BarWidgetsGl, ASliderShowsProgressUpToItsThumb) {
    Slider* slider = Slider::create();
    slider->loadBarTexture(images.track);
    slider->loadProgressBarTexture(images.progress);
    slider->loadBallTextures(images.ballNormal, images.ballPressed, images.ballDisabled);
    place(slider, 100);
    Slider* bare = Slider::create();  // no thumb images: the progress shows whole
    bare->loadBarTexture(images.track);
    bare->loadProgressBarTexture(images.progress);
    place(bare, 200);
    tick();  // the layout passes give the tracks their length
    slider->setPercent(50);
    bare->setPercent(50);
    tick();

    const std::vector<std::pair<char, Rgb>> colours = {
        {'T', testing::kTrackColour}, {'P', testing::kProgressColour}, {'N', testing::kBallNormalColour}};
    EXPECT_EQ(row(110, 220, colours),
              std::string(90, 'P') + std::string(20, 'N') + std::string(90, 'T') + std::string(20, '-'));
    EXPECT_EQ(row(210, 220, colours), std::string(100, 'P') + std::string(100, 'T') + std::string(20, '-'));
    // The thumb stands 20 high, centred on the track's middle row.
    EXPECT_EQ(row(100, 220, colours).substr(88, 24), "PP" + std::string(20, 'N') + "TT");
    EXPECT_EQ(row(119, 220, colours).substr(88, 24), "PP" + std::string(20, 'N') + "TT");
}

}  // namespace
}  // namespace lumo2d::ui
