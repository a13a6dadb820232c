// The image view on the recording GL with a 50x50 image and a 30x30 tile: taking the image's size or
// scaling it to a size of its own, switching nine-slice and its ignore-size rule, flips, cap insets
// kept while plain, and cloning with sprite frames.

#include "engine/2d/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/tests/ImageWidgetImages.h"
#include "engine/ui/tests/ImagesWidgetFixture.h"

#include <gtest/gtest.h>

namespace lumo2d::ui {
namespace {

using testing::wh;
using testing::xy;

class ImageViewTest : public testing::ImagesWidgetFixture<testing::ImageWidgetImages> {
protected:
    // Runs a frame before returning, so the view is already laid out with its image when a test
    // starts changing it.
    ImageView* makeView(const std::string& image) {
        ImageView* view = ImageView::create();
        view->loadTexture(image);
        view->setPosition(Vec2(240, 160));
        scene->addChild(view);
        tick();
        return view;
    }

    // Gives null while the view draws a plain Sprite. Ask again after setScale9Enabled(), because
    // switching changes the type of the renderer.
    static extension::Scale9Sprite* nineSliceOf(ImageView* view) {
        return dynamic_cast<extension::Scale9Sprite*>(view->getVirtualRenderer());
    }
};

TEST_F(ImageViewTest, TakesTheImagesSizeOrScalesItToItsOwn) {
    ImageView* view = makeView(images.square);
    EXPECT_EQ(wh(view->getContentSize()), wh(Size(50, 50)));
    EXPECT_EQ(view->getVirtualRenderer()->getScaleX(), 1.0f);

    view->ignoreContentAdaptWithSize(false);
    view->setContentSize(Size(200, 100));
    tick();

    Node* renderer = view->getVirtualRenderer();
    // The 50x50 image stretches separately on each axis: 200 / 50 = 4 and 100 / 50 = 2, with its
    // centre at half the view's size.
    EXPECT_EQ(renderer->getScaleX(), 4.0f);
    EXPECT_EQ(renderer->getScaleY(), 2.0f);
    EXPECT_EQ(xy(renderer->getPosition()), xy(Vec2(100, 50)));

    // A new image keeps the size of its own.
    view->loadTexture(images.tile);
    tick();
    EXPECT_EQ(wh(view->getContentSize()), wh(Size(200, 100)));
    // The renderer fetched before the load is read again here, so this also relies on
    // loadTexture() keeping the same node. The scale is worked out afresh from the tile's width of
    // 30.
    EXPECT_FLOAT_EQ(renderer->getScaleX(), 200.0f / 30.0f);
}

TEST_F(ImageViewTest, NineSliceSizesTheImageToTheViewAndRefusesIgnoreSize) {
    ImageView* view = makeView(images.tile);

    view->setScale9Enabled(true);
    view->setContentSize(Size(120, 90));
    tick();
    EXPECT_FALSE(view->isIgnoreSize());
    // Nine-slice has already turned ignore-size off, and asking for it again has no effect while
    // nine-slice is on.
    view->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(view->isIgnoreSize());
    extension::Scale9Sprite* nine = nineSliceOf(view);
    ASSERT_NE(nine, nullptr);
    // The original size stays that of the tile, while the preferred size follows the view.
    EXPECT_EQ(wh(nine->getOriginalSize()), wh(Size(30, 30)));
    EXPECT_EQ(wh(nine->getPreferredSize()), wh(Size(120, 90)));
    EXPECT_EQ(xy(nine->getPosition()), xy(Vec2(60, 45)));

    view->setScale9Enabled(false);
    tick();
    // The view ignored its size before nine-slice went on, so switching back drops the 120x90 and
    // returns to the tile's 30x30.
    EXPECT_TRUE(view->isIgnoreSize());
    EXPECT_EQ(wh(view->getContentSize()), wh(Size(30, 30)));
    EXPECT_NE(dynamic_cast<Sprite*>(view->getVirtualRenderer()), nullptr);
}

TEST_F(ImageViewTest, FlippingMirrorsANineSliceByScaleAndASpriteByItsFlag) {
    ImageView* plain = makeView(images.square);
    plain->setFlippedX(true);
    EXPECT_TRUE(static_cast<Sprite*>(plain->getVirtualRenderer())->isFlippedX());
    // A sprite mirrors through its flag and keeps scale 1, so code that reads the scale sees no
    // flip. A nine-slice carries the flip in the sign of its scale.
    EXPECT_EQ(plain->getVirtualRenderer()->getScaleX(), 1.0f);

    ImageView* nine = makeView(images.tile);
    nine->setScale9Enabled(true);
    nine->setFlippedX(true);
    EXPECT_EQ(nine->getVirtualRenderer()->getScaleX(), -1.0f);
    nine->setFlippedY(true);
    EXPECT_EQ(nine->getVirtualRenderer()->getScaleY(), -1.0f);
    nine->setFlippedX(false);
    EXPECT_EQ(nine->getVirtualRenderer()->getScaleX(), 1.0f);
}

TEST_F(ImageViewTest, CapInsetsSetWhilePlainApplyWhenNineSliceGoesOn) {
    ImageView* view = makeView(images.tile);
    // The insets leave out the tile's 3-pixel border: 30 - 2 * 3 = 24 on each side. The view only
    // stores them for now, as its renderer is still a Sprite.
    view->setCapInsets(Rect(3, 3, 24, 24));
    EXPECT_NE(dynamic_cast<Sprite*>(view->getVirtualRenderer()), nullptr);

    view->setScale9Enabled(true);
    // Stops the test here if the switch failed, since the next line dereferences the result.
    ASSERT_NE(nineSliceOf(view), nullptr);
    EXPECT_TRUE(nineSliceOf(view)->getCapInsets().equals(Rect(3, 3, 24, 24)));
}

TEST_F(ImageViewTest, ACloneShowsTheModelsFrameWithItsNineSliceAndCapInsets) {
    // Loading by frame name below needs the frames in the cache first.
    images.addFrames();
    ImageView* model = ImageView::create();
    model->loadTexture("tile-frame", Widget::TextureResType::PLIST);
    model->setScale9Enabled(true);
    model->setCapInsets(Rect(3, 3, 24, 24));
    model->setContentSize(Size(90, 60));

    auto* copy = dynamic_cast<ImageView*>(model->clone());

    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_FALSE(copy->isIgnoreSize());
    extension::Scale9Sprite* nine = nineSliceOf(copy);
    ASSERT_NE(nine, nullptr);
    // The clone is 90x60, yet its nine-slice still measures the frame at 30x30, so the copied size
    // has not replaced the image's own.
    EXPECT_EQ(wh(nine->getOriginalSize()), wh(Size(30, 30)));
    EXPECT_TRUE(nine->getCapInsets().equals(Rect(3, 3, 24, 24)));
    EXPECT_EQ(wh(copy->getContentSize()), wh(Size(90, 60)));

    // A plain model gives a plain clone of the same frame.
    ImageView* plainModel = ImageView::create();
    plainModel->loadTexture("square-frame", Widget::TextureResType::PLIST);
    auto* plainCopy = dynamic_cast<ImageView*>(plainModel->clone());
    ASSERT_NE(plainCopy, nullptr);
    auto* sprite = dynamic_cast<Sprite*>(plainCopy->getVirtualRenderer());
    ASSERT_NE(sprite, nullptr);
    // No size was set on the plain model, so 50x50 can only come from the frame.
    EXPECT_EQ(wh(plainCopy->getContentSize()), wh(Size(50, 50)));
}

}  // namespace
}  // namespace lumo2d::ui
