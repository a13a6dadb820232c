// A render component in a running scene on Mesa: the walker export's record with movement "walk"
// draws the armature and its arm moves where the movement puts it; a key frame naming a movement
// makes a nested armature play it.

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/ObjectFactory.h"
#include "engine/platform/FileUtils.h"
#include "engine/studio/armature/Armature.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/DataReaderHelper.h"
#include "engine/studio/components/ComRender.h"
#include "engine/studio/components/tests/ComponentFixture.h"
#include "tests/support/engine/EngineView.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace lumostudio {
namespace {

class RenderComponentGl : public ::testing::Test {
protected:
    void SetUp() override {
        files = lumo2d::FileUtils::getInstance();
        m_searchPaths = files->getSearchPaths();
        files->addSearchPath(std::string(std::getenv("LUMORA_TEST_DATA")) + "/studio");
        view.director()->setProjection(lumo2d::Director::Projection::_2D);
    }
    void TearDown() override {
        ArmatureDataManager::destroyInstance();
        DataReaderHelper::destroyInstance();
        files->setSearchPaths(m_searchPaths);
        files->purgeCachedEntries();
    }

    // A node at (x, y) of the scene carrying the walker's render component.
    lumo2d::Node* walkerNode(lumo2d::Scene* scene, float x, float y) {
        testing::JsonComponentRecord record(R"({"classname": "LMArmature", "name": "walker",
            "fileData": {"path": "armature/walker.ExportJson", "resourceType": 0},
            "selectedactionname": "walk"})");
        auto* render = dynamic_cast<ComRender*>(lumo2d::ObjectFactory::getInstance()->createObject("ComRender"));
        EXPECT_NE(render, nullptr);
        EXPECT_TRUE(render != nullptr && render->serialize(record.data()));
        lumo2d::Node* node = lumo2d::Node::create();
        node->setPosition(x, y);
        scene->addChild(node);
        node->addComponent(render);
        return node;
    }

    std::array<uint8_t, 3> rgb(int x, int y) const {
        const auto p = view.pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    static bool isRed(const std::array<uint8_t, 3>& c) { return c[0] > 200 && c[1] < 64 && c[2] < 64; }
    static bool isBlue(const std::array<uint8_t, 3>& c) { return c[2] > 200 && c[0] < 64 && c[1] < 96; }
    static bool isBlack(const std::array<uint8_t, 3>& c) { return c[0] < 8 && c[1] < 8 && c[2] < 8; }

    support::EngineView view{160, 64};
    lumo2d::FileUtils* files = nullptr;

private:
    std::vector<std::string> m_searchPaths;
};

TEST_F(RenderComponentGl, WalkerRecordDrawsTheArmatureMovingItsArm) {
    lumo2d::Scene* scene = lumo2d::Scene::create();
    walkerNode(scene, 20, 32);
    view.run(scene);
    view.tick();  // the scene enters; the movement starts at frame 0
    view.finish();

    // body (red, 24 x 12) from x 20; arm (blue, 16 x 8) starts at x 30 of the armature.
    EXPECT_TRUE(isRed(rgb(30, 32)));
    EXPECT_TRUE(isBlue(rgb(58, 32)));
    EXPECT_TRUE(isBlack(rgb(88, 32)));

    for (int frame = 0; frame < 30; ++frame) {  // 0.5 s: the arm is half way from x 30 to x 90
        view.tick();
    }
    view.finish();
    EXPECT_TRUE(isRed(rgb(30, 32)));
    EXPECT_TRUE(isBlack(rgb(58, 32)));
    EXPECT_TRUE(isBlue(rgb(88, 32)));
}

TEST_F(RenderComponentGl, KeyFrameMovementPlaysOnTheNestedArmature) {
    lumo2d::Scene* scene = lumo2d::Scene::create();
    walkerNode(scene, 20, 32);  // loads the walker's data
    ArmatureDataManager::getInstance()->addArmatureFileInfo("armature/rider.xml");
    Armature* rider = Armature::create("rider");
    ASSERT_NE(rider, nullptr);
    rider->setPosition(100, 32);
    scene->addChild(rider);
    Armature* walker = rider->getBone("seat")->getChildArmature();
    ASSERT_NE(walker, nullptr);
    rider->getAnimation()->play("ride", -1, -1);
    view.run(scene);
    view.tick();
    EXPECT_NE(walker->getAnimation()->getCurrentMovementID(), "walk");
    for (int frame = 0; frame < 12; ++frame) {
        view.tick();
    }
    EXPECT_EQ(walker->getAnimation()->getCurrentMovementID(), "walk");
    EXPECT_TRUE(walker->getAnimation()->isPlaying());
}

}  // namespace
}  // namespace lumostudio
