// The nine-slice sprite's cut, placement, draw order, colour and failures, on the recording GL with
// the 90x30 nine-cell image in the bundle.

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/tests/SpriteFixture.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/tests/NineCellImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace lumo2d::extension {
namespace {

using ::testing::ElementsAreArray;

// Rectangles and sizes as tuples, for messages that show the numbers.
std::array<float, 4> asArray(const Rect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

// Opens the slices to the tests.
class OpenScale9Sprite : public Scale9Sprite {
public:
    // The tests need an object of this class to reach the slices, so it has its own create().
    // After init() alone the sprite is empty and its slices are null until an image is loaded.
    static OpenScale9Sprite* create() {
        auto* sprite = new OpenScale9Sprite();
        sprite->init();
        sprite->autorelease();
        return sprite;
    }

    // top left, top, top right, left, centre, right, bottom left, bottom, bottom right
    std::array<Sprite*, 9> slices() const {
        // The array is a snapshot of plain pointers: it retains nothing, and does not follow the
        // sprite when a new cut replaces the slices. The order matches the expected tables, row by
        // row from the top left.
        return {m_topLeft, m_top, m_topRight, m_left, m_centre, m_right, m_bottomLeft, m_bottom, m_bottomRight};
    }
    // These single accessors exist beside slices() so that a table can name a slice by a pointer
    // to member and read it after a visit.
    Sprite* topLeft() const { return m_topLeft; }
    Sprite* top() const { return m_top; }
    Sprite* topRight() const { return m_topRight; }
    Sprite* left() const { return m_left; }
    Sprite* centre() const { return m_centre; }
    Sprite* right() const { return m_right; }
    Sprite* bottomLeft() const { return m_bottomLeft; }
    Sprite* bottom() const { return m_bottom; }
    Sprite* bottomRight() const { return m_bottomRight; }
    SpriteBatchNode* holder() const { return m_imageHolder; }
    // The cut in use, as opposed to getCapInsets(), which reports what the caller asked for. With
    // the default cut this is the middle third while the other stays zero.
    Rect workingCapInsets() const { return m_workingCapInsets; }
};

class Scale9SpriteTest : public lumo2d::testing::SpriteFixture {
protected:
    // The base fixture is set up before the image is written into its resource folder, and the
    // image is there before a test loads it.
    void SetUp() override {
        SpriteFixture::SetUp();
        testing::writeNineCellPng(resources() / "nine.png");
    }

    // A sprite showing nine.png with the default cut.
    OpenScale9Sprite* nine() {
        OpenScale9Sprite* sprite = OpenScale9Sprite::create();
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(sprite->initWithFile("nine.png"));
        return sprite;
    }

    // Slices are positioned and scaled during a visit, so a test must call this after changing the
    // size and before reading where they are.
    void visit(Node* node) { node->visit(renderer(), Mat4::IDENTITY, 0); }

    // The texture rectangles of the nine slices, in the order of slices().
    static std::vector<std::array<float, 4>> textureRects(const OpenScale9Sprite* sprite) {
        std::vector<std::array<float, 4>> rects;
        for (Sprite* slice : sprite->slices()) {
            // A missing slice becomes four -1 values, which no real rectangle here has. The list
            // stays nine long and the mismatch is reported at its own index.
            rects.push_back(slice != nullptr ? asArray(slice->getTextureRect()) : std::array<float, 4>{-1, -1, -1, -1});
        }
        return rects;
    }

    static void expectNear(const std::vector<std::array<float, 4>>& got,
                           const std::vector<std::array<float, 4>>& want) {
        // The lengths must agree before the loop, which indexes both lists by the size of the
        // first. A failure here leaves only this helper; the calling test goes on.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            for (size_t k = 0; k < 4; ++k) {
                EXPECT_NEAR(got[i][k], want[i][k], 1e-4) << "slice " << i << " value " << k;
            }
        }
    }
};

// With zero insets the 90x30 image is cut in thirds, so each slice is 30x10. Texture rectangles
// count y down from the top, which puts the bottom row at y 20.
TEST_F(Scale9SpriteTest, TheDefaultCutGivesNineThirdsAndKeepsTheGivenInsetsZero) {
    OpenScale9Sprite* sprite = nine();

    EXPECT_EQ(asArray(sprite->workingCapInsets()), (std::array<float, 4>{30, 10, 30, 10}));
    EXPECT_EQ(asArray(sprite->getCapInsets()), asArray(Rect::ZERO));
    const std::vector<std::array<float, 4>> want = {
        {0, 0, 30, 10},   {30, 0, 30, 10}, {60, 0, 30, 10},  {0, 10, 30, 10},  {30, 10, 30, 10},
        {60, 10, 30, 10}, {0, 20, 30, 10}, {30, 20, 30, 10}, {60, 20, 30, 10},
    };
    EXPECT_THAT(textureRects(sprite), ElementsAreArray(want));
    for (Sprite* slice : sprite->slices()) {
        EXPECT_FALSE(slice->isTextureRectRotated());
        EXPECT_EQ(slice->getTexture(), sprite->holder()->getTexture());  // one texture for all
    }
    EXPECT_EQ(sprite->getOriginalSize().width, 90);
    EXPECT_EQ(sprite->getPreferredSize().height, 30);
    EXPECT_EQ(sprite->getContentSize().width, 90);
    EXPECT_EQ(sprite->getAnchorPoint().x, 0.5f);
}

// The steps run in order on one sprite, each starting from the insets the previous one left. With
// left 5 alone the other edges are 0: the centre is 90 - 5 = 85 wide and 30 high, and the bottom
// right slice is empty at (90, 30). Once all four edges are 0 again, the cut returns to thirds.
TEST_F(Scale9SpriteTest, EdgeInsetsRecutTheImage) {
    struct Step {
        const char* what;
        std::function<void(Scale9Sprite*)> change;
        std::array<float, 4> capInsets;
        std::array<float, 4> centre;       // the centre slice's texture rectangle
        std::array<float, 4> bottomRight;  // and the bottom right one's
    };
    const Step steps[] = {
        {"left 5", [](Scale9Sprite* s) { s->setInsetLeft(5); }, {5, 0, 85, 30}, {5, 0, 85, 30}, {90, 30, 0, 0}},
        {"left back to 0",
         [](Scale9Sprite* s) { s->setInsetLeft(0); },
         {0, 0, 0, 0},
         {30, 10, 30, 10},
         {60, 20, 30, 10}},
        {"all four edges",
         [](Scale9Sprite* s) {
             // Each setter changes one edge, and only the result of all four is compared. The
             // centre is 90 - 5 - 6 = 79 by 30 - 4 - 2 = 24, so the bottom right slice starts at
             // (5 + 79, 4 + 24) = (84, 28) and measures 6x2.
             s->setInsetLeft(5);
             s->setInsetTop(4);
             s->setInsetRight(6);
             s->setInsetBottom(2);
         },
         {5, 4, 79, 24},
         {5, 4, 79, 24},
         {84, 28, 6, 2}},
        {"all four back to 0",
         [](Scale9Sprite* s) {
             s->setInsetLeft(0);
             s->setInsetTop(0);
             s->setInsetRight(0);
             s->setInsetBottom(0);
         },
         {0, 0, 0, 0},
         {30, 10, 30, 10},
         {60, 20, 30, 10}},
    };
    OpenScale9Sprite* sprite = nine();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(sprite);
        EXPECT_EQ(asArray(sprite->getCapInsets()), step.capInsets);
        EXPECT_EQ(asArray(sprite->centre()->getTextureRect()), step.centre);
        EXPECT_EQ(asArray(sprite->bottomRight()->getTextureRect()), step.bottomRight);
    }
}

TEST_F(Scale9SpriteTest, NewCapInsetsKeepTheShownSizeAndForgetThePreferredOne) {
    OpenScale9Sprite* sprite = nine();
    sprite->setPreferredSize(Size(120, 50));
    Sprite* oldCentre = sprite->centre();
    // Held so that the pointer stays valid after the sprite drops the slice. It also keeps the
    // address taken, so a new slice cannot land there and make the comparison below meaningless.
    oldCentre->retain();

    sprite->setCapInsets(Rect(10, 5, 70, 20));

    EXPECT_NE(sprite->centre(), oldCentre);  // new slices
    EXPECT_EQ(oldCentre->getParent(), nullptr);
    EXPECT_EQ(asArray(sprite->centre()->getTextureRect()), (std::array<float, 4>{10, 5, 70, 20}));
    EXPECT_EQ(sprite->getContentSize().width, 120);
    EXPECT_EQ(sprite->getContentSize().height, 50);
    // The two sizes part here: the content size stays at the 120x50 shown, while the preferred
    // size falls back to the image's own 90x30.
    EXPECT_EQ(sprite->getPreferredSize().width, 90);
    EXPECT_EQ(sprite->getPreferredSize().height, 30);
    EXPECT_EQ(sprite->getChildrenCount(), 10);  // nine slices and the holder
    // Balances the retain() above, after the last use of the old slice.
    oldCentre->release();
}

// A frame stored turned in its sheet: each slice's rectangle is turned into the sheet's space and
// keeps its upright size.
TEST_F(Scale9SpriteTest, ATurnedFrameCutsTurnedRectangles) {
    Texture2D* texture = textures()->addImage("nine.png");
    // The frame's size is given upright, 90x30, but in the sheet it covers 30 across and 90 down
    // from (100, 50). That reaches beyond the 90x30 texture, which does not matter here because
    // the test reads rectangles and draws nothing.
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(100, 50, 90, 30), true, Vec2::ZERO, Size(90, 30));
    OpenScale9Sprite* sprite = OpenScale9Sprite::create();
    ASSERT_TRUE(sprite->initWithSpriteFrame(frame));

    // The quarter turn in single precision leaves some corners a float step off: within 1e-4.
    const std::vector<std::array<float, 4>> want = {
        {120, 50, 30, 10},  {120, 80, 30, 10}, {120, 110, 30, 10}, {110, 50, 30, 10},  {110, 80, 30, 10},
        {110, 110, 30, 10}, {100, 50, 30, 10}, {100, 80, 30, 10},  {100, 110, 30, 10},
    };
    // A slice at (x, y) of the upright image lands at (100 + 30 - y - 10, 50 + x) in the sheet.
    // The top left one gives (120, 50), the centre at (30, 10) gives (110, 80), and the bottom
    // right at (60, 20) gives (100, 110).
    expectNear(textureRects(sprite), want);
    EXPECT_TRUE(sprite->topLeft()->getTextureRect().equals(Rect(120, 50, 30, 10)));
    EXPECT_TRUE(sprite->centre()->getTextureRect().equals(Rect(110, 80, 30, 10)));
    for (Sprite* slice : sprite->slices()) {
        EXPECT_TRUE(slice->isTextureRectRotated());
        // The content size is the upright width of 30, not the 10 that the slice covers across the
        // sheet.
        EXPECT_EQ(slice->getContentSize().width, 30);
    }
    EXPECT_EQ(sprite->getOriginalSize().width, 90);

    // Setting the frame again cuts it in thirds and clears the edge insets.
    sprite->setInsetLeft(5);
    sprite->setSpriteFrame(frame);
    EXPECT_EQ(sprite->getInsetLeft(), 0);
    EXPECT_EQ(asArray(sprite->getCapInsets()), asArray(Rect::ZERO));
    expectNear(textureRects(sprite), want);
}

// Corners keep 30x10 at scale 1. At 120x50 the middle band is 120 - 60 = 60 wide and 50 - 20 = 30
// high, so the stretch is 60 / 30 = 2 across and 30 / 10 = 3 up. The right column starts at 30 +
// 60 = 90 and the top row at 10 + 30 = 40.
TEST_F(Scale9SpriteTest, SlicesArePlacedForTheSizeAtTheNextVisit) {
    struct Placed {
        const char* slice;
        Sprite* (OpenScale9Sprite::*get)() const;
        std::array<float, 4> at;  // x, y, scale x, scale y
    };
    const Placed placed[] = {
        {"bottom left", &OpenScale9Sprite::bottomLeft, {0, 0, 1, 1}},
        {"bottom right", &OpenScale9Sprite::bottomRight, {90, 0, 1, 1}},
        {"top left", &OpenScale9Sprite::topLeft, {0, 40, 1, 1}},
        {"top right", &OpenScale9Sprite::topRight, {90, 40, 1, 1}},
        {"left", &OpenScale9Sprite::left, {0, 10, 1, 3}},
        {"right", &OpenScale9Sprite::right, {90, 10, 1, 3}},
        {"bottom", &OpenScale9Sprite::bottom, {30, 0, 2, 1}},
        {"top", &OpenScale9Sprite::top, {30, 40, 2, 1}},
        {"centre", &OpenScale9Sprite::centre, {30, 10, 2, 3}},
    };
    OpenScale9Sprite* sprite = nine();
    sprite->setPreferredSize(Size(120, 50));
    // Setting the size does not move the slices by itself; the top right one is still at x 0.
    EXPECT_EQ(sprite->topRight()->getPosition().x, 0);  // not before the visit
    visit(sprite);

    for (const Placed& p : placed) {
        SCOPED_TRACE(p.slice);
        Sprite* slice = (sprite->*p.get)();
        EXPECT_EQ((std::array<float, 4>{slice->getPositionX(), slice->getPositionY(), slice->getScaleX(),
                                        slice->getScaleY()}),
                  p.at);
        // With the anchor at the lower left, the positions in the table are the slices' lower left
        // corners, and scaling grows them right and up from there.
        EXPECT_EQ(slice->getAnchorPoint().x, 0);
        EXPECT_EQ(slice->getAnchorPoint().y, 0);
    }
    // The right column ends at the right edge, the top row at the top.
    EXPECT_EQ(sprite->topRight()->getBoundingBox().getMaxX(), 120);
    EXPECT_EQ(sprite->topRight()->getBoundingBox().getMaxY(), 50);

    // Below the borders' size the stretched slices mirror.
    sprite->setPreferredSize(Size(40, 15));
    visit(sprite);
    // The borders need 60x20, so the middle is 40 - 60 = -20 wide and 15 - 20 = -5 high. That
    // gives scales of -20 / 30 and -5 / 10, and puts the right column at 30 - 20 = 10 and the top
    // row at 10 - 5 = 5. Negative sizes are carried through, not clamped to zero.
    EXPECT_FLOAT_EQ(sprite->centre()->getScaleX(), -2.0f / 3);
    EXPECT_FLOAT_EQ(sprite->centre()->getScaleY(), -0.5f);
    EXPECT_FLOAT_EQ(sprite->bottomRight()->getPositionX(), 10);
    EXPECT_FLOAT_EQ(sprite->topLeft()->getPositionY(), 5);
}

TEST_F(Scale9SpriteTest, EdgesDrawOverTheCentreAndCornersOverTheEdges) {
    OpenScale9Sprite* sprite = nine();
    // The order is read after a visit, when the children stand in the order in which they are
    // drawn.
    visit(sprite);
    // Later children draw over earlier ones, so the centre lies lowest and the corners on top.
    // This shows when the slices overlap, as they do below the borders' size.
    const std::vector<Node*> want = {sprite->centre(),     sprite->holder(),     sprite->top(),     sprite->bottom(),
                                     sprite->left(),       sprite->right(),      sprite->topLeft(), sprite->topRight(),
                                     sprite->bottomLeft(), sprite->bottomRight()};
    const std::vector<Node*> children(sprite->getChildren().begin(), sprite->getChildren().end());
    EXPECT_EQ(children, want);
    EXPECT_EQ(sprite->holder()->getChildrenCount(), 0);  // the holder only keeps the texture
}

TEST_F(Scale9SpriteTest, AColourSetWhileShowingAnImageReachesTheNextImagesSlices) {
    OpenScale9Sprite* sprite = nine();
    sprite->setColor(Color3B(200, 100, 50));
    sprite->setOpacity(128);

    // Loading another image makes new slices, so the colour and opacity must be handed on from the
    // sprite to them.
    ASSERT_TRUE(sprite->initWithSpriteFrameName("cell1.png"));

    EXPECT_EQ(sprite->getColor(), Color3B(200, 100, 50));
    for (Sprite* slice : sprite->slices()) {
        // The displayed values are checked because they are what a slice is drawn with after its
        // parent's colour and opacity have been applied.
        EXPECT_EQ(slice->getDisplayedColor(), Color3B(200, 100, 50));
        EXPECT_EQ(slice->getDisplayedOpacity(), 128);
    }
}

// Colour, opacity and cap insets need slices to act on. Without them the setters do nothing and
// the getters report the defaults, while the content size is still taken.
TEST_F(Scale9SpriteTest, AnEmptySpriteIgnoresColourOpacityAndCapInsets) {
    OpenScale9Sprite* sprite = OpenScale9Sprite::create();
    sprite->setColor(Color3B(200, 100, 50));
    sprite->setOpacity(128);
    sprite->setOpacityModifyRGB(true);
    sprite->setContentSize(Size(40, 20));
    sprite->setCapInsets(Rect(1, 1, 1, 1));
    visit(sprite);  // nothing to place

    EXPECT_EQ(sprite->getColor(), Color3B::WHITE);
    EXPECT_EQ(sprite->getOpacity(), 255);
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
    EXPECT_EQ(sprite->getContentSize().width, 40);
    EXPECT_EQ(asArray(sprite->getCapInsets()), asArray(Rect::ZERO));
    EXPECT_EQ(sprite->getChildrenCount(), 0);

    ASSERT_TRUE(sprite->initWithFile("nine.png"));
    // White after the load shows that the colour set earlier was dropped, not kept back for the
    // first image.
    EXPECT_EQ(sprite->getColor(), Color3B::WHITE);
    EXPECT_EQ(sprite->centre()->getDisplayedColor(), Color3B::WHITE);
    // The same call that was ignored on the empty sprite takes effect now that there are slices.
    sprite->setOpacityModifyRGB(true);
    EXPECT_TRUE(sprite->isOpacityModifyRGB());
}

// A load must find out that it cannot succeed before it touches the sprite. Each case gets a fresh
// sprite, so one failure cannot hide the effects of another.
TEST_F(Scale9SpriteTest, ALoadThatFailsKeepsTheImageShown) {
    const struct {
        const char* what;
        std::function<bool(Scale9Sprite*)> load;
    } failures[] = {
        {"unknown frame name", [](Scale9Sprite* s) { return s->initWithSpriteFrameName("no-such-frame.png"); }},
        {"missing file", [](Scale9Sprite* s) { return s->initWithFile("missing.png"); }},
        {"missing file, cap insets first", [](Scale9Sprite* s) { return s->initWithFile(Rect(1, 1, 1, 1), "x.png"); }},
        {"file that is no image", [](Scale9Sprite* s) { return s->initWithFile("not-an-image.png"); }},
        {"null frame", [](Scale9Sprite* s) { return s->initWithSpriteFrame(nullptr); }},
        {"frame without texture",
         [](Scale9Sprite* s) {
             // The frame itself is valid and has a size, but its texture is null, so a null check
             // on the frame alone would not catch it.
             SpriteFrame* frame =
                 SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 4, 4), false, Vec2::ZERO, Size(4, 4));
             return s->initWithSpriteFrame(frame);
         }},
        {"set null frame",
         [](Scale9Sprite* s) {
             s->setSpriteFrame(nullptr);
             // setSpriteFrame() reports no result, so false is returned by hand to fit the table.
             // For these cases it is the state checks after the load that count.
             return false;
         }},
        {"set frame without texture",
         [](Scale9Sprite* s) {
             s->setSpriteFrame(
                 SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 4, 4), false, Vec2::ZERO, Size(4, 4)));
             return false;
         }},
    };
    // This file exists and can be read but not decoded, which is a different failure from a
    // missing file.
    write("not-an-image.png", "not a picture");
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        OpenScale9Sprite* sprite = nine();
        // Anchor and size are moved away from the defaults of 0.5 and 90x30, so that a load which
        // reset the sprite before failing would be noticed.
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPreferredSize(Size(120, 50));
        const std::array<Sprite*, 9> slices = sprite->slices();
        Texture2D* texture = sprite->holder()->getTexture();

        EXPECT_FALSE(failure.load(sprite));

        // The pointers themselves are compared: slices rebuilt with equal contents would fail here
        // too.
        EXPECT_EQ(sprite->slices(), slices);
        EXPECT_EQ(sprite->holder()->getTexture(), texture);
        EXPECT_EQ(sprite->getChildrenCount(), 10);
        EXPECT_EQ(sprite->getContentSize().width, 120);
        EXPECT_EQ(sprite->getAnchorPoint().x, 0);
        EXPECT_EQ(sprite->getOriginalSize().width, 90);
    }
}

// Unlike the failed loads above, a null holder does clear the sprite. The call returns false, the
// holder and centre become null, no children are left and a visit draws nothing.
TEST_F(Scale9SpriteTest, ANullHolderEmptiesTheSprite) {
    OpenScale9Sprite* sprite = nine();
    EXPECT_FALSE(sprite->updateWithBatchNode(nullptr, Rect::ZERO, false, Rect::ZERO));
    EXPECT_EQ(sprite->holder(), nullptr);
    EXPECT_EQ(sprite->centre(), nullptr);
    EXPECT_EQ(sprite->getChildrenCount(), 0);
    EXPECT_EQ(drawCallsOf(sprite), 0);
}

}  // namespace
}  // namespace lumo2d::extension
