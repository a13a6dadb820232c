// An armature in a running scene on Mesa: it updates itself once a frame, draws what its bones show
// and its other children under its own transform, and skips bones that show nothing.

#include "engine/2d/LayerColor.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/DecorativeDisplay.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/tests/ArmatureFixture.h"
#include "tests/support/engine/EngineView.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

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

}  // namespace
}  // namespace lumostudio
