// An armature in a running scene on Mesa: it updates itself once a frame, draws what its bones show
// and its other children under its own transform, and skips bones that show nothing; a chain of
// skins from one sprite sheet lands where its pose puts it.

#include "engine/2d/LayerColor.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/DecorativeDisplay.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/tests/ArmatureFixture.h"
#include "tests/support/engine/EngineView.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace lumostudio {
namespace {

lumo2d::LayerColor* colouredSquare(const lumo2d::Color3B& color, float x, float y) {
    lumo2d::LayerColor* layer = lumo2d::LayerColor::create();
    layer->setColor(color);
    layer->setOpacity(255);
    layer->setContentSize({20, 20});
    layer->setPosition(x, y);
    return layer;
}

class ArmatureDrawGl : public testing::ArmatureFixture {
protected:
    void SetUp() override {
        ArmatureFixture::SetUp();
        manager->addArmatureFileInfo("armature/runtime.xml");
        view.director()->setProjection(lumo2d::Director::Projection::_2D);
    }

    std::array<uint8_t, 3> rgb(int x, int y) const {
        const auto p = view.pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    // Each channel within one step.
    static ::testing::AssertionResult near(const std::array<uint8_t, 3>& actual,
                                           const std::array<uint8_t, 3>& expected) {
        for (size_t i = 0; i < 3; ++i) {
            if (std::abs(int(actual[i]) - int(expected[i])) > 1) {
                return ::testing::AssertionFailure()
                       << "(" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    support::EngineView view{128, 64};
};

TEST_F(ArmatureDrawGl, DrawsBoneDisplaysAndChildrenUnderItsTransform) {
    lumo2d::Scene* scene = lumo2d::Scene::create();
    Armature* armature = Armature::create("single");
    ASSERT_NE(armature, nullptr);
    armature->setPosition(30, 20);
    Bone* bone = armature->getBone("bone");
    bone->getTweenData()->setColor({255, 0, 0, 255});  // the bone tints its display
    DecorativeDisplay* display = DecorativeDisplay::create();
    display->retain();  // as the display list would
    display->setDisplay(colouredSquare(lumo2d::Color3B::RED, 0, 0));
    bone->getDisplayManager()->setCurrentDecorativeDisplay(display);
    armature->addChild(colouredSquare(lumo2d::Color3B::GREEN, 40, 0));
    scene->addChild(armature);

    Armature* bare = Armature::create("chain");  // bones without displays draw nothing
    bare->setPosition(90, 20);
    scene->addChild(bare);

    view.run(scene);
    view.tick();  // the scene enters
    bone->setTransformDirty(true);
    view.tick();
    view.finish();

    EXPECT_FALSE(bone->isTransformDirty()) << "the scene runs the armature's update";
    EXPECT_EQ(rgb(40, 30), (std::array<uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(rgb(80, 30), (std::array<uint8_t, 3>{0, 255, 0}));
    EXPECT_EQ(rgb(25, 30), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(rgb(100, 30), (std::array<uint8_t, 3>{0, 0, 0}));

    armature->setVisible(false);
    view.tick();
    view.finish();
    EXPECT_EQ(rgb(40, 30), (std::array<uint8_t, 3>{0, 0, 0}));

    armature->retain();
    scene->removeChild(armature);
    bone->setTransformDirty(true);
    view.tick();
    EXPECT_TRUE(bone->isTransformDirty()) << "an armature out of the scene is not updated";
    display->release();
    armature->release();
}

TEST_F(ArmatureDrawGl, DrawsTheChainFromItsSheetWhereThePosePutsIt) {
    manager->addArmatureFileInfo("armature/sheet.xml");
    manager->addSpriteFrameFromFile("armature/chain.plist", "armature/chain.png", "armature/sheet.xml");
    const std::array<uint8_t, 3> red{224, 32, 32}, green{32, 192, 64}, blue{32, 64, 224}, black{0, 0, 0};

    lumo2d::Scene* scene = lumo2d::Scene::create();
    Armature* painted = Armature::create("painted");  // posed at the first frame of "pose"
    ASSERT_NE(painted, nullptr);
    painted->setPosition(20, 16);
    scene->addChild(painted);
    view.run(scene);
    view.tick();
    view.tick();
    view.finish();

    // root 24 x 12 at x 0, mid 20 x 10 at x 30, tip 16 x 8 at x 55, each centred on y 0.
    EXPECT_TRUE(near(rgb(32, 16), red));
    EXPECT_TRUE(near(rgb(60, 16), green));
    EXPECT_TRUE(near(rgb(83, 16), blue));
    for (const auto& [x, y] : {std::pair{10, 16}, {47, 16}, {73, 16}, {100, 16}, {32, 30}}) {
        EXPECT_EQ(rgb(x, y), black) << x << ", " << y;
    }

    // mid turns a quarter counter-clockwise about its origin and carries tip with it.
    Bone* mid = painted->getBone("mid");
    mid->getTweenData()->skewX = -std::numbers::pi_v<float> / 2;
    mid->getTweenData()->skewY = std::numbers::pi_v<float> / 2;
    mid->setTransformDirty(true);
    view.tick();
    view.finish();
    EXPECT_TRUE(near(rgb(32, 16), red));
    EXPECT_TRUE(near(rgb(50, 26), green));  // mid now spans x 25..35, y 0..20
    EXPECT_TRUE(near(rgb(50, 49), blue));   // tip at (30, 25), spanning y 25..41
    EXPECT_EQ(rgb(60, 16), black);
    EXPECT_EQ(rgb(83, 16), black);
}

}  // namespace
}  // namespace lumostudio
