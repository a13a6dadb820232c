/*
 * Checks where nodes land: position, anchor, rotation, skew and scale go in, and the results are
 * read back through world and node conversions, bounding boxes and the parent matrices. Several
 * tests also follow the cached state behind those reads, since a getter clears a dirty flag and a
 * later setter may raise it again, so the order of reads and writes within a test matters.
 * Normalized positions need a visit before they take effect.
 */
#include "engine/2d/Scene.h"
#include "engine/2d/tests/NodeFixture.h"

#include <gtest/gtest.h>

namespace lumo2d::testing {
namespace {

class NodeTransform : public NodeFixture {};

// The tolerance is absolute and per axis, which leaves room for float error from sines and matrix
// products; the label tells which axis was off.
void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << "y";
}

TEST_F(NodeTransform, AnchorPlacesTheContentUnlessIgnored) {
    RecordingNode* n = node("n");
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setContentSize(Size(100, 50));
    n->setPosition(Vec2(200, 100));
    // The anchor is half of 100 x 50, that is (50, 25), so the node's origin lands at (200 - 50,
    // 100 - 25).
    expectNear(n->convertToWorldSpace(Vec2(0, 0)), Vec2(150, 75));
    EXPECT_TRUE(n->getBoundingBox().equals(Rect(150, 75, 100, 50)));

    n->ignoreAnchorPointForPosition(true);
    expectNear(n->convertToWorldSpace(Vec2(0, 0)), Vec2(200, 100));
    EXPECT_TRUE(n->getBoundingBox().equals(Rect(200, 100, 100, 50)));
}

TEST_F(NodeTransform, RotationTurnsClockwiseAndSkewShears) {
    struct Case {
        const char* what;
        float rotation;
        float skewX;
        Vec2 expected;  // where node point (1, 0) lands, from the position
    };
    for (const Case& c : {Case{"rotation 90", 90, 0, Vec2(0, -1)}, Case{"skew X 45", 0, 45, Vec2(1, 1)}}) {
        SCOPED_TRACE(c.what);
        RecordingNode* n = node("n");
        n->setPosition(Vec2(10, 20));
        n->setRotation(c.rotation);
        n->setSkewX(c.skewX);
        // The y axis points up, so a clockwise quarter turn sends (1, 0) to (10, 19). The skew
        // adds tan 45 = 1 to y and gives (11, 21).
        expectNear(n->convertToWorldSpace(Vec2(1, 0)), Vec2(10 + c.expected.x, 20 + c.expected.y));
    }
}

TEST_F(NodeTransform, WorldAndNodeSpaceRoundTripThroughRotatedScaledParents) {
    RecordingNode* root = node("root");
    Node* parent = root;
    const float rotations[] = {30, -75, 210};
    const float scales[] = {2, 0.5f, 1.5f};
    for (int i = 0; i < 3; ++i) {
        RecordingNode* child = node("level");
        child->setPosition(Vec2(10.0f * (i + 1), -7.0f * i));
        child->setRotation(rotations[i]);
        // The x and y scales differ at every level: (2, 0.5), (0.5, 1.5) and (1.5, 2). Under
        // rotated parents this shears the axes, so a wrong multiplication order would show.
        child->setScale(scales[i], scales[(i + 1) % 3]);
        child->setAnchorPoint(Vec2(0.25f, 0.75f));
        child->setContentSize(Size(40, 20));
        parent->addChild(child);
        parent = child;
    }
    for (const Vec2& p : {Vec2(0, 0), Vec2(3.5f, -12), Vec2(100, 40)}) {
        // After the loop parent is the deepest node, so both conversions pass through all three
        // levels.
        expectNear(parent->convertToNodeSpace(parent->convertToWorldSpace(p)), p);
    }
    AffineTransform affine = parent->getNodeToWorldAffineTransform();
    Vec2 viaAffine = pointApplyAffineTransform(Vec2(3, 4), affine);
    expectNear(viaAffine, parent->convertToWorldSpace(Vec2(3, 4)));
}

TEST_F(NodeTransform, PositionZAndPosition3DFollowTheirDirtyRules) {
    RecordingNode* n = node("n");
    n->setPosition(Vec2(1, 2));
    n->getNodeToParentTransform();
    ASSERT_FALSE(n->isTransformDirty());

    // x and y are unchanged, so z alone is new: it is stored, but neither the dirty flag nor the
    // global z order follows it. setPositionZ below changes both.
    n->setPosition3D(Vec3(1, 2, 9));
    EXPECT_EQ(n->getPositionZ(), 9.0f);
    EXPECT_FALSE(n->isTransformDirty());
    EXPECT_EQ(n->getGlobalZOrder(), 0.0f);

    n->setPositionZ(5);
    EXPECT_TRUE(n->isTransformDirty());
    EXPECT_EQ(n->getGlobalZOrder(), 5.0f);
    EXPECT_EQ(n->getNodeToParentTransform().m[14], 5.0f);
}

TEST_F(NodeTransform, TheInverseFollowsEveryPlacementChange) {
    RecordingNode* n = node("n");
    n->setPosition(Vec2(10, 0));
    Vec3 origin;
    n->getParentToNodeTransform().transformPoint(Vec3(10, 0, 0), &origin);
    EXPECT_NEAR(origin.x, 0, 1e-5);

    n->setPosition(Vec2(30, 0));  // the inverse is asked for while the transform is dirty
    n->getParentToNodeTransform().transformPoint(Vec3(30, 0, 0), &origin);
    EXPECT_NEAR(origin.x, 0, 1e-5);
    EXPECT_FALSE(n->isInverseDirty());

    Mat4 placed;
    placed.translate(-4, 6, 0);
    // A matrix set directly must also mark the inverse dirty, or the next read would still undo
    // the move to (30, 0).
    n->setNodeToParentTransform(placed);
    EXPECT_TRUE(n->isInverseDirty());
    n->getParentToNodeTransform().transformPoint(Vec3(-4, 6, 0), &origin);
    EXPECT_NEAR(origin.x, 0, 1e-5);
    EXPECT_NEAR(origin.y, 0, 1e-5);
}

TEST_F(NodeTransform, NormalizedPositionAppliesWhenTheContentSizeChanges) {
    RecordingNode* parent = node("P");
    RecordingNode* child = node("c");
    parent->addChild(child);
    child->setNormalizedPosition(Vec2(0.5f, 0.25f));
    parent->setContentSize(Size(200, 100));
    // The visit resolves the fraction against the parent's size: 0.5 x 200 = 100 and 0.25 x 100 =
    // 25.
    visit(parent);
    EXPECT_TRUE(child->getPosition().equals(Vec2(100, 25)));

    // An absolute position switches the normalized one off; otherwise the wider parent would move
    // the child to (200, 25).
    child->setPosition(Vec2(1, 1));
    parent->setContentSize(Size(400, 100));
    visit(parent);
    EXPECT_TRUE(child->getPosition().equals(Vec2(1, 1)));
}

TEST_F(NodeTransform, ASceneCoversTheWindowFromItsLowerLeftCorner) {
    Director::getInstance()->setWinSize(Size(480, 320));
    Scene* scene = Scene::create();
    RecordingNode* child = node("c");
    RecordingNode* grandchild = node("g");
    scene->addChild(child, 0, 3);
    child->addChild(grandchild);

    EXPECT_TRUE(scene->getContentSize().equals(Size(480, 320)));
    EXPECT_TRUE(scene->getAnchorPoint().equals(Vec2(0.5f, 0.5f)));
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    // The anchor is centred but ignored; were it applied, the box would start at (-240, -160).
    EXPECT_TRUE(scene->getBoundingBox().equals(Rect(0, 0, 480, 320)));
    EXPECT_EQ(grandchild->getScene(), scene);
    EXPECT_EQ(scene->getScene(), scene);
    EXPECT_EQ(child->getTag(), 3);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");
    EXPECT_EQ(node("lonely")->getScene(), nullptr);
}

}  // namespace
}  // namespace lumo2d::testing
