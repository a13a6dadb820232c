// Collision contours: one body per contour in contour order, vertices that follow the current
// display's transform relative to its anchor point, detectors that stop while their display is not
// shown, and the debugging outline.

#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/ColliderDetector.h"
#include "engine/studio/armature/DecorativeDisplay.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/tests/BoneDisplayFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumostudio {
namespace {

using Points = std::vector<std::pair<float, float>>;

Points pointsOf(const ColliderBody* body) {
    Points points;
    for (const lumo2d::Vec2& p : body->getCalculatedVertexList()) {
        points.emplace_back(p.x, p.y);
    }
    return points;
}

ContourData* contour(const std::vector<lumo2d::Vec2>& vertices) {
    auto* data = new ContourData();
    data->autorelease();
    for (const lumo2d::Vec2& v : vertices) {
        data->addVertex(v);
    }
    return data;
}

// A hand-made entry showing a 20 x 40 node whose anchor point in points is (10, 20) and whose own
// transform is the identity, with one contour holding the vertex (1, 1). Kept by the test, as a
// display list would keep it.
DecorativeDisplay* anchoredEntry(Bone* bone) {
    lumo2d::Node* node = lumo2d::Node::create();
    node->setContentSize({20, 40});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(10, 20);
    DecorativeDisplay* entry = DecorativeDisplay::create();
    entry->retain();
    entry->setDisplay(node);
    ColliderDetector* detector = ColliderDetector::create(bone);
    detector->addContourData(contour({{1, 1}}));
    entry->setColliderDetector(detector);
    return entry;
}

class Colliders : public testing::BoneDisplayFixture {};

TEST_F(Colliders, OneBodyPerContourInOrderStartingAtTheOrigin) {
    ColliderDetector* detector = ColliderDetector::create(nullptr);
    detector->addContourDataList(lumo2d::Vector<ContourData*>{});
    detector->addContourData(contour({}));
    detector->addContourData(contour({{1, 2}, {3, 4}, {5, 6}}));
    ASSERT_EQ(detector->getColliderBodyList().size(), 2u);
    EXPECT_TRUE(detector->getColliderBodyList()[0]->getCalculatedVertexList().empty());
    EXPECT_EQ(pointsOf(detector->getColliderBodyList()[1]), (Points{{0, 0}, {0, 0}, {0, 0}}));
    EXPECT_FALSE(detector->getActive());

    detector->setActive(true);
    detector->updateTransform(lumo2d::Mat4::IDENTITY);
    EXPECT_EQ(pointsOf(detector->getColliderBodyList()[1]), (Points{{1, 2}, {3, 4}, {5, 6}}));
}

TEST_F(Colliders, VerticesAreTakenFromTheAnchorPointAndOnlyWhileShown) {
    Armature* armature = Armature::create("single");
    Bone* bone = armature->getBone("bone");
    DisplayManager* manager = bone->getDisplayManager();
    DecorativeDisplay* first = anchoredEntry(bone);
    DecorativeDisplay* second = anchoredEntry(bone);
    const auto vertices = [](DecorativeDisplay* entry) {
        return pointsOf(entry->getColliderDetector()->getColliderBodyList()[0]);
    };

    manager->setCurrentDecorativeDisplay(first);
    bone->setTransformDirty(true);
    armature->update(0);
    EXPECT_EQ(vertices(first), (Points{{11, 21}}));
    EXPECT_EQ(vertices(second), (Points{{0, 0}}));

    manager->setCurrentDecorativeDisplay(second);
    EXPECT_FALSE(first->getColliderDetector()->getActive());
    bone->getTweenData()->x = 5;
    bone->setTransformDirty(true);
    armature->update(0);
    EXPECT_EQ(vertices(first), (Points{{11, 21}})) << "a detector whose display is not shown keeps its vertices";
    EXPECT_EQ(vertices(second), (Points{{16, 21}}));

    manager->setCurrentDecorativeDisplay(nullptr);
    first->release();
    second->release();
}

TEST_F(Colliders, ContoursOfTheSheetFollowTheArmatureAndAreOutlined) {
    Armature* painted = Armature::create("painted");
    Bone* tip = painted->getBone("tip");  // at (55, 0); its skin's anchor is the middle of its left edge
    ColliderDetector* detector = tip->getColliderDetector();
    ASSERT_NE(detector, nullptr);
    ASSERT_EQ(detector->getColliderBodyList().size(), 2u);
    EXPECT_EQ(painted->getBone("root")->getColliderDetector(), nullptr) << "no contours, no detector";

    painted->setPosition(100, 50);
    painted->getNodeToParentTransform();  // as the next visit reads it
    painted->update(0);
    // The file's y runs downwards.
    EXPECT_EQ(pointsOf(detector->getColliderBodyList()[0]), (Points{{155, 50}, {159, 50}, {159, 52}}));
    EXPECT_EQ(pointsOf(detector->getColliderBodyList()[1]), (Points{{156, 49}, {157, 49}}));

    gl.clearCalls();
    painted->drawContour();
    EXPECT_EQ(gl.callsStartingWith("glDrawArrays("),
              (std::vector<std::string>{"glDrawArrays(0x2, 0, 3)", "glDrawArrays(0x2, 0, 2)"}));
}

}  // namespace
}  // namespace lumostudio
