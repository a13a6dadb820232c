// The loading bar on the recording GL: which percents it takes and how a plain or a nine-slice image
// shows them, the ignore-size exchange of nine-slice, the right-hand direction and cloning.

#include "engine/2d/Sprite.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/tests/BarWidgetFixture.h"

#include <gtest/gtest.h>

namespace lumo2d::ui {
namespace {

using testing::wh;
using testing::xy;

// Sets up bars with a 200x20 image, plain or nine-slice, and checks what their renderer shows. A
// plain bar shows its percent by cutting the texture rectangle, a nine-slice bar by changing its
// preferred width. Switching nine-slice replaces the renderer, so the two cast helpers also tell
// which mode is on, giving null for the other one. Percent, anchor and flip are checked right
// after the setter, whereas the image's position waits for a layout pass.
class LoadingBarTest : public testing::BarWidgetFixture {
protected:
    static Sprite* plainRenderer(LoadingBar* bar) { return dynamic_cast<Sprite*>(bar->getVirtualRenderer()); }
    static extension::Scale9Sprite* nineRenderer(LoadingBar* bar) {
        return dynamic_cast<extension::Scale9Sprite*>(bar->getVirtualRenderer());
    }

    // A nine-slice bar of the bar image, 300 long and 20 high, laid out.
    LoadingBar* nineSliceBar() {
        LoadingBar* bar = LoadingBar::create();
        // Comes before the size: nine-slice turns ignore-size off, and with it on the bar would
        // drop the 300x20.
        bar->setScale9Enabled(true);
        bar->loadTexture(images.bar);
        bar->setContentSize(Size(300, 20));
        // Called directly so that the bar has its length without a scene or a tick. setPercent
        // needs that length.
        bar->barRendererScaleChangedWithSize();
        return bar;
    }
};

// A refused value leaves the percent at its starting 100 and the image at full width. The quarter
// rows give 200 * 0.25 = 50 for the plain image and 300 * 0.25 = 75 for the nine-slice one, which
// measures against the bar's own length.
TEST_F(LoadingBarTest, TakesOnlyPercentsFrom0To100OnceItHasALength) {
    enum class Bar { FRESH, PLAIN, NINE_SLICE };
    struct Case {
        const char* name;
        Bar bar;
        float percent;
        float wantPercent;
        float wantWidth;  // of the texture rectangle, or the preferred width; -1 for no image
    };
    const Case cases[] = {
        {"a fresh bar refuses", Bar::FRESH, 50, 100, -1},
        {"above 100", Bar::PLAIN, 100.5f, 100, 200},
        {"below 0", Bar::PLAIN, -1, 100, 200},
        {"plain, a quarter", Bar::PLAIN, 25, 25, 50},
        {"plain, empty", Bar::PLAIN, 0, 0, 0},
        {"nine-slice, a quarter", Bar::NINE_SLICE, 25, 25, 75},
        {"nine-slice, empty", Bar::NINE_SLICE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadingBar* bar = LoadingBar::create();
        if (c.bar == Bar::PLAIN) {
            bar->loadTexture(images.bar);
        } else if (c.bar == Bar::NINE_SLICE) {
            // Replaces the bar made above, which stays unused in this case.
            bar = nineSliceBar();
        }

        bar->setPercent(c.percent);

        EXPECT_EQ(bar->getPercent(), c.wantPercent);
        if (c.bar == Bar::PLAIN) {
            EXPECT_EQ(wh(plainRenderer(bar)->getTextureRect().size), wh(Size(c.wantWidth, 20)));
            EXPECT_EQ(wh(plainRenderer(bar)->getContentSize()), wh(Size(c.wantWidth, 20)));
        } else if (c.bar == Bar::NINE_SLICE) {
            EXPECT_EQ(wh(nineRenderer(bar)->getPreferredSize()), wh(Size(c.wantWidth, 20)));
        }
    }
}

TEST_F(LoadingBarTest, NineSliceTurnsIgnoreSizeOffAndGivesItBackAfter) {
    LoadingBar* bar = LoadingBar::create();
    bar->loadTexture(images.bar);
    // 40 of 100 on a 200 wide image is 80, the width expected again once nine-slice is off.
    bar->setPercent(40);
    ASSERT_TRUE(bar->isIgnoreSize());

    bar->setScale9Enabled(true);
    EXPECT_FALSE(bar->isIgnoreSize());
    ASSERT_NE(nineRenderer(bar), nullptr);
    EXPECT_EQ(wh(nineRenderer(bar)->getOriginalSize()), wh(Size(200, 20)));  // the image, loaded again
    // Has no effect on the flag while nine-slice is on, but the request is kept and counts when
    // nine-slice goes.
    bar->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(bar->isIgnoreSize());

    bar->setScale9Enabled(false);
    EXPECT_TRUE(bar->isIgnoreSize());
    ASSERT_NE(plainRenderer(bar), nullptr);
    EXPECT_EQ(plainRenderer(bar)->getTextureRect().size.width, 80);  // the percent, shown again

    // Switching ignore-size off while nine-slice is on is kept when nine-slice goes.
    bar->setScale9Enabled(true);
    // The flag is false already, so this changes just the value to be given back. Without it the
    // last check would see true, as above.
    bar->ignoreContentAdaptWithSize(false);
    bar->setScale9Enabled(false);
    EXPECT_FALSE(bar->isIgnoreSize());
}

TEST_F(LoadingBarTest, DirectionRightFlipsThePlainImageAndMovesItAtTheNextLayoutPass) {
    LoadingBar* bar = LoadingBar::create();
    bar->loadTexture(images.bar);
    scene->addChild(bar);
    tick();
    Sprite* sprite = plainRenderer(bar);
    ASSERT_EQ(xy(sprite->getPosition()), xy(Vec2(0, 10)));

    // Changes anchor and flip at once. With the anchor now on the right edge, x must become the
    // bar's length, and that is left to the layout pass.
    bar->setDirection(1);
    tick();
    EXPECT_EQ(xy(sprite->getAnchorPoint()), xy(Vec2(1, 0.5f)));
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_EQ(xy(sprite->getPosition()), xy(Vec2(0, 10)));  // no pass has run yet

    bar->setContentSize(Size(50, 50));  // ignored for the size, but a layout pass is due
    tick();
    // 200 is the image's width and 10 half its height. Had the 50x50 been taken, this would be
    // (50, 25).
    EXPECT_EQ(xy(sprite->getPosition()), xy(Vec2(200, 10)));

    bar->setDirection(0);
    EXPECT_EQ(xy(sprite->getAnchorPoint()), xy(Vec2(0, 0.5f)));
    EXPECT_FALSE(sprite->isFlippedX());
}

TEST_F(LoadingBarTest, AClonesShowsTheModelsImageInsetsPercentAndDirection) {
    LoadingBar* plain = LoadingBar::create();
    plain->loadTexture(images.bar);
    // Set after the image is loaded, since a bar without a length refuses percents. The clone has
    // to respect the same order.
    plain->setPercent(25);
    plain->setDirection(1);
    LoadingBar* nine = nineSliceBar();
    // Leaves borders of 10 at the sides and 5 above and below in the 200x20 image.
    nine->setCapInsets(Rect(10, 5, 180, 10));
    nine->setPercent(60);

    auto* plainCopy = dynamic_cast<LoadingBar*>(plain->clone());
    auto* nineCopy = dynamic_cast<LoadingBar*>(nine->clone());

    ASSERT_NE(plainCopy, nullptr);
    Sprite* sprite = plainRenderer(plainCopy);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), plainRenderer(plain)->getTexture());
    EXPECT_EQ(plainCopy->getPercent(), 25);
    // A quarter of 200. The copy must cut its own sprite, not just carry the number over.
    EXPECT_EQ(sprite->getTextureRect().size.width, 50);
    EXPECT_EQ(xy(sprite->getAnchorPoint()), xy(Vec2(1, 0.5f)));
    EXPECT_TRUE(sprite->isFlippedX());

    ASSERT_NE(nineCopy, nullptr);
    ASSERT_TRUE(nineCopy->isScale9Enabled());
    extension::Scale9Sprite* slices = nineRenderer(nineCopy);
    EXPECT_EQ(wh(slices->getOriginalSize()), wh(Size(200, 20)));
    EXPECT_TRUE(slices->getCapInsets().equals(Rect(10, 5, 180, 10)));
    EXPECT_EQ(nineCopy->getPercent(), 60);
    // 60 percent of the model's 300, so the copy took over the size as well. That the insets are
    // also 180 wide is a coincidence.
    EXPECT_EQ(wh(slices->getPreferredSize()), wh(Size(180, 20)));
}

}  // namespace
}  // namespace lumo2d::ui
