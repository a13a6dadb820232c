// Labels in DejaVu Sans at 24 points drawn on Mesa: plain letters, an outline, a distance-field
// glow, a hard shadow and the system font, probed on the read-back frame; the plain and outlined
// texts also against goldens. The system font comes from a fontconfig that offers DejaVu Sans only.

#include "engine/2d/LayerColor.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/tests/LabelFixture.h"
#include "engine/base/Director.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/TestHome.h"
#include "tests/support/engine/EngineView.h"
#include "tests/support/graphics/Golden.h"
#include "tests/support/graphics/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace lumo2d {
namespace {

using testing::LabelFields;

// The read-back region, the centring of the labels and the pixel offsets in LabelFrame all use
// this size, so it has to match the view.
constexpr int kViewWidth = 96;
constexpr int kViewHeight = 48;
constexpr const char* kLabelDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One frame's pixels, rows from the bottom up.
struct LabelFrame {
    std::vector<uint8_t> rgba;

    // Four bytes a pixel: (48, 24) starts at (24 * 96 + 48) * 4 = 9408. Coordinates have to lie
    // inside the view, and the pointer is good only as long as the frame it points into.
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * kViewWidth + x) * 4]; }
    // The largest of red, green and blue, so that a pure red or yellow pixel counts as ink as much
    // as a white one.
    int brightest(int x, int y) const { return std::max({at(x, y)[0], at(x, y)[1], at(x, y)[2]}); }
};

// Each test builds its nodes, shows them and probes the pixels read back. A label changed after
// show needs another view.tick() before the next frame() can see the change.
class LabelGl : public ::testing::Test {
protected:
    void SetUp() override { view.director()->setProjection(Director::Projection::_2D); }

    // A white DejaVu Sans label of 24 points centred in the view.
    static LabelFields* dejaVu(const std::string& text) {
        LabelFields* label = LabelFields::make();
        // Gives the reference from make() to the autorelease pool, so tests must not release the
        // label themselves; the scene holds it once it is shown.
        label->autorelease();
        TTFConfig config;
        config.fontFilePath = kLabelDejaVuSans;
        config.fontSize = 24;
        EXPECT_TRUE(label->setTTFConfig(config));
        label->setString(text);
        label->setPosition(kViewWidth / 2, kViewHeight / 2);
        return label;
    }

    // Nodes are added in the order given, so later ones are drawn over earlier ones; the shadow
    // test relies on this for its backdrop.
    void show(std::initializer_list<Node*> nodes) {
        Scene* scene = Scene::create();
        for (Node* node : nodes) {
            scene->addChild(node);
        }
        view.run(scene);
        view.tick();
    }

    LabelFrame frame() const { return {view.region(0, 0, kViewWidth, kViewHeight)}; }

    // The colour of the first pixel from the left on the middle row that shows anything.
    const uint8_t* firstInkOnMiddleRow(const LabelFrame& shown) const {
        // The threshold of 24 skips the faintest edge pixels. The result points into the frame
        // passed in, which has to outlive it.
        for (int x = 0; x < kViewWidth; ++x) {
            if (shown.brightest(x, kViewHeight / 2) > 24) {
                return shown.at(x, kViewHeight / 2);
            }
        }
        // ADD_FAILURE records the failure but does not return, so the caller still gets a valid
        // pixel to read.
        ADD_FAILURE() << "no ink on the middle row";
        return shown.at(0, 0);
    }

    // Whether the middle row holds a white pixel (the text's fill).
    static bool whiteOnMiddleRow(const LabelFrame& shown) {
        for (int x = 0; x < kViewWidth; ++x) {
            const uint8_t* pixel = shown.at(x, kViewHeight / 2);
            // All three channels have to be high, which rules out a red outline and a yellow glow.
            if (pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200) {
                return true;
            }
        }
        return false;
    }

    // The order of these members matters: fonts needs the path of home, and the view is built
    // last, after both. They are destroyed in reverse, so the folder goes last.
    TestHome home;
    support::GoldenFonts fonts{home.path()};
    support::EngineView view{kViewWidth, kViewHeight};
};

TEST_F(LabelGl, PlainLettersHaveInkAndNoneBetweenThem) {
    LabelFields* label = dejaVu("HI");
    show({label});
    const LabelFrame shown = frame();

    // Letter boxes in the view: the label's lower-left corner plus each letter's box.
    const Vec2 origin(label->getPosition().x - label->getAnchorPointInPoints().x,
                      label->getPosition().y - label->getAnchorPointInPoints().y);
    const auto box = [&](int index) {
        const Label::LetterInfo& letter = label->letter(index);
        // A letter's position is its upper-left corner with y pointing up, so the height is taken
        // off to get the lower edge that Rect expects.
        return Rect(origin.x + letter.position.x, origin.y + letter.position.y - letter.contentSize.height,
                    letter.contentSize.width, letter.contentSize.height);
    };
    // The brightest value inside a box. The upper bounds are left out and an empty box gives 0.
    const auto inkIn = [&](const Rect& rect) {
        int most = 0;
        for (int y = static_cast<int>(rect.getMinY()); y < static_cast<int>(rect.getMaxY()); ++y) {
            for (int x = static_cast<int>(rect.getMinX()); x < static_cast<int>(rect.getMaxX()); ++x) {
                most = std::max(most, shown.brightest(x, y));
            }
        }
        return most;
    };
    const Rect h = box(0);
    const Rect i = box(1);
    EXPECT_GT(inkIn(h), 200);
    EXPECT_GT(inkIn(i), 200);
    // Without a real gap the box checked next would be empty and its 0 would prove nothing, so the
    // test stops here instead.
    ASSERT_GT(i.getMinX(), h.getMaxX());
    EXPECT_EQ(inkIn(Rect(h.getMaxX(), 0, i.getMinX() - h.getMaxX(), kViewHeight)), 0);
    EXPECT_TRUE(support::matchesGolden(view.frame(), "label-dejavu24-hi"));
}

TEST_F(LabelGl, AnOutlineShowsItsColourOutsideTheStem) {
    LabelFields* label = dejaVu("I");
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    show({label});
    const LabelFrame shown = frame();

    const uint8_t* edge = firstInkOnMiddleRow(shown);
    EXPECT_GT(edge[0], 96);
    // Edge pixels are blended, so the check is on proportion: green stays under a third of red, as
    // white ink would not.
    EXPECT_LT(edge[1], edge[0] / 3);
    EXPECT_TRUE(whiteOnMiddleRow(shown));
    EXPECT_TRUE(support::matchesGolden(view.frame(), "label-dejavu24-outline"));
}

TEST_F(LabelGl, ADistanceFieldGlowShowsItsColourPastTheEdge) {
    LabelFields* label = dejaVu("I");
    label->enableGlow(Color4B(255, 255, 0, 255));
    show({label});
    const LabelFrame shown = frame();

    // Distance-field glyphs are made at size 50 and scaled to the size asked for, here 0.48.
    EXPECT_EQ(label->_fontScale, 24.0f / 50);
    const uint8_t* glow = firstInkOnMiddleRow(shown);
    // The glow fades outwards, so yellow is recognised by red and green exceeding blue and not by
    // fixed values.
    EXPECT_GT(glow[0], glow[2] + 16);
    EXPECT_GT(glow[1], glow[2] + 16);
    EXPECT_TRUE(whiteOnMiddleRow(shown));
}

TEST_F(LabelGl, AHardShadowDarkensOnlyWhereItFallsWhateverTheBlur) {
    // A black shadow could not be seen on the black background; on grey 128 it shows as darker
    // pixels while the white text stays brighter.
    auto* grey = LayerColor::create();
    grey->initWithColor(Color4B(128, 128, 128, 255), kViewWidth, kViewHeight);
    LabelFields* label = dejaVu("I");
    show({grey, label});
    const LabelFrame plain = frame();

    label->enableShadow(Color4B(0, 0, 0, 255), Size(4, -4), 0);
    view.tick();
    const LabelFrame shadowed = frame();
    label->enableShadow(Color4B(0, 0, 0, 255), Size(4, -4), 5);
    view.tick();
    // The blur radius changes from 0 to 5 and the whole frame has to stay the same, byte for byte.
    EXPECT_EQ(frame().rgba, shadowed.rgba);

    // Every changed pixel is darker and lies under the text moved by (4, -4), give or take one.
    const auto inkNear = [&](int x, int y) {
        // Goes back from a shadow pixel to the text that casts it: (50, 20) looks around (46, 24).
        // The limit of 130 is just above the grey, so only text counts as ink.
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int sx = x - 4 + dx;
                const int sy = y + 4 + dy;
                if (sx >= 0 && sy >= 0 && sx < kViewWidth && sy < kViewHeight && plain.brightest(sx, sy) > 130) {
                    return true;
                }
            }
        }
        return false;
    };
    int darkened = 0;
    for (int y = 0; y < kViewHeight; ++y) {
        for (int x = 0; x < kViewWidth; ++x) {
            if (plain.brightest(x, y) == shadowed.brightest(x, y)) {
                continue;
            }
            ASSERT_LT(shadowed.brightest(x, y), plain.brightest(x, y)) << x << ", " << y;
            ASSERT_TRUE(inkNear(x, y)) << x << ", " << y;
            ++darkened;
        }
    }
    // With no shadow at all the loop would find nothing to object to, so a minimum of changed
    // pixels is required.
    EXPECT_GT(darkened, 20);
}

TEST_F(LabelGl, TheSystemFontDrawsOneTextureOfTheLabelsSize) {
    LabelFields* label = LabelFields::make();
    label->autorelease();
    label->setSystemFontName("DejaVu Sans");
    label->setSystemFontSize(24);
    label->setString("HI");
    label->setPosition(kViewWidth / 2, kViewHeight / 2);
    show({label});
    const LabelFrame shown = frame();

    // The sprite is read only after the frame was drawn, and the assertion keeps the lines below
    // from going through a null pointer.
    ASSERT_NE(label->_textSprite, nullptr);
    const Size size = label->getContentSize();
    EXPECT_EQ(size.width, label->_textSprite->getTexture()->getContentSize().width);
    EXPECT_EQ(size.height, label->_textSprite->getTexture()->getContentSize().height);
    EXPECT_GT(size.width, 20);
    int most = 0;
    for (int x = 0; x < kViewWidth; ++x) {
        most = std::max(most, shown.brightest(x, kViewHeight / 2));
    }
    EXPECT_GT(most, 200);
    // The whole text is a single texture, so there are no letters to hand out.
    EXPECT_EQ(label->getLetter(0), nullptr);
}

}  // namespace
}  // namespace lumo2d
