// Bone displays built from records: which frame a display name selects, where a skin sits, switching
// between skins, nested armatures and particle systems, visibility, hit tests, and displays that
// cannot be built or indexes past the list.

#include "engine/2d/ParticleSystemQuad.h"
#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/DecorativeDisplay.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/Skin.h"
#include "engine/studio/armature/tests/BoneDisplayFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>

namespace lumostudio {
namespace {

class BoneDisplays : public testing::BoneDisplayFixture {
protected:
    // The bone is not checked before use, so the armature must already hold a bone of that name.
    static DisplayManager* displays(Armature* armature, const std::string& bone = "bone") {
        return armature->getBone(bone)->getDisplayManager();
    }

    // Vertices the renderer drew for one draw of the armature.
    static int64_t drawnVertices(Armature* armature) {
        // Each call begins with clean() and reads the count only after render(), so counts from
        // successive calls can be compared directly, such as shown against hidden.
        lumo2d::Renderer* renderer = lumo2d::Director::getInstance()->getRenderer();
        renderer->initGLView();
        renderer->clean();
        armature->draw(renderer, lumo2d::Mat4::IDENTITY, 0);
        renderer->render();
        return renderer->getDrawnVertices();
    }
};

// Each row builds an armature with a single display and inspects the skin made for it. The
// extension in the display name does not matter: "mid.jpg" loses ".jpg", and the stem "mid"
// selects the frame "mid.png".
TEST_F(BoneDisplays, ADisplayNameSelectsTheFrameOfItsStemWithPng) {
    struct Row {
        const char* displayName;
        bool made;
        const char* skinName;
        float width;
        lumo2d::Vec2 anchor;  // the sub-texture's pivot, or the sprite's own
    };
    const Row rows[] = {
        {"mid", true, "mid.png", 20, {0, 0.5f}},
        {"mid.png", true, "mid.png", 20, {0, 0.5f}},
        {"mid.jpg", true, "mid.png", 20, {0, 0.5f}},
        {"", true, "", 0, {0.5f, 0.5f}},      // the built-in white texture
        {".png", true, "", 0, {0.5f, 0.5f}},  // only an extension: the same
        {"absent", false, "", 0, {}},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.displayName);
        // The counter gives every row an armature name of its own, names0 to names5, so no row can
        // meet the armature of an earlier one.
        Armature* armature =
            armatureShowing("names" + std::to_string(n++), {display<SpriteDisplayData>(row.displayName)});
        auto* skin = dynamic_cast<Skin*>(displays(armature)->getDecorativeDisplayByIndex(0)->getDisplay());
        // Creation is compared with the row's expectation first, because the checks below
        // dereference the skin. The "absent" row passes here with a null skin and has nothing more
        // to compare.
        ASSERT_EQ(skin != nullptr, row.made);
        if (skin == nullptr) {
            continue;
        }
        EXPECT_EQ(skin->getDisplayName(), row.skinName);
        EXPECT_EQ(skin->getTextureRect().size.width, row.width);
        EXPECT_TRUE(skin->getAnchorPoint().equals(row.anchor));
        // A width of 0 marks the two rows without a stem. Their texture rectangle is empty, yet a
        // texture is still bound, recognised by being 2 pixels wide.
        if (row.width == 0) {
            EXPECT_EQ(skin->getTexture()->getPixelsWide(), 2);
        }
    }
}

TEST_F(BoneDisplays, ASkinSitsAtTheRestPoseBeforeVersion03AndAtItsRecordFrom03) {
    const struct {
        float version;
        lumo2d::Vec2 position;
    } rows[] = {{0.2f, {5, 6}}, {0.3f, {1, 2}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        auto* record = static_cast<SpriteDisplayData*>(display<SpriteDisplayData>("mid"));
        // The record's offset (1, 2) differs from the bone's rest pose (5, 6) set below, so the
        // resulting position tells which of the two was used.
        record->skinData.x = 1;
        record->skinData.y = 2;
        Armature* armature =
            armatureShowing("v" + std::to_string(row.version), {record}, row.version, [](BoneData& bone) {
                bone.x = 5;
                bone.y = 6;
            });
        auto* skin = static_cast<Skin*>(displays(armature)->getDecorativeDisplayByIndex(0)->getDisplay());
        EXPECT_TRUE(skin->getPosition().equals(row.position));
        // The skin data has to agree with the position: x is 5 for version 0.2 and 1 for 0.3, so
        // the choice of source reaches both.
        EXPECT_EQ(skin->getSkinData().x, row.position.x);
    }

    Skin* skin = Skin::create();
    BaseData turned;
    // Skews are given in radians and come out as rotation in degrees, with the sign of Y reversed:
    // pi/2 on both axes gives 90 for X and -90 for Y.
    turned.skewX = turned.skewY = std::numbers::pi_v<float> / 2;
    skin->setSkinData(turned);
    EXPECT_NEAR(skin->getRotationSkewX(), 90, 1e-3);
    EXPECT_NEAR(skin->getRotationSkewY(), -90, 1e-3);
}

// The bone's child armature and the nested armature's parent bone are two ends of one link, so
// every switch has to set or clear both. The steps build on each other: each one starts from the
// display the previous one left.
TEST_F(BoneDisplays, SwitchingSetsAndClearsTheNestedArmatureBothWays) {
    Armature* armature =
        armatureShowing("switching", {display<ArmatureDisplayData>("single"), display<SpriteDisplayData>("mid")});
    Bone* bone = armature->getBone("bone");
    DisplayManager* manager = displays(armature);

    manager->changeDisplayWithIndex(0, false);
    auto* nested = dynamic_cast<Armature*>(manager->getDisplayRenderNode());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->getName(), "single");
    // Across these tests the type is 0 for a skin, 1 for a nested armature and 2 for a particle
    // system.
    EXPECT_EQ(manager->getDisplayRenderNodeType(), 1);
    EXPECT_EQ(bone->getChildArmature(), nested);
    EXPECT_EQ(nested->getParentBone(), bone);

    manager->changeDisplayWithIndex(0, true);  // the current index: only the flag changes
    EXPECT_TRUE(manager->isForceChangeDisplay());
    EXPECT_EQ(manager->getDisplayRenderNode(), nested);
    EXPECT_EQ(manager->getCurrentDisplayIndex(), 0);

    // Leaving the nested armature must clear its parent bone as well. The nested armature is still
    // used afterwards, so a stale back pointer would tie it to a bone that no longer shows it.
    manager->changeDisplayWithIndex(1, false);
    EXPECT_EQ(manager->getDisplayRenderNodeType(), 0);
    EXPECT_NE(dynamic_cast<Skin*>(manager->getDisplayRenderNode()), nullptr);
    EXPECT_EQ(bone->getChildArmature(), nullptr);
    EXPECT_EQ(nested->getParentBone(), nullptr);

    // Going back links the very same nested object again; the list entry keeps it while another
    // display is shown, and no second one is built.
    manager->changeDisplayWithIndex(0, false);
    EXPECT_EQ(bone->getChildArmature(), nested);
    EXPECT_EQ(nested->getParentBone(), bone);

    // An index past the list (a key frame's) shows nothing, as -1 does, and is kept.
    manager->changeDisplayWithIndex(7, false);
    EXPECT_EQ(manager->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(manager->getDisplayRenderNodeType(), DisplayManager::kNoDisplayType);
    EXPECT_EQ(manager->getCurrentDisplayIndex(), 7);
    EXPECT_EQ(manager->getDecorativeDisplayByIndex(7), nullptr);
    EXPECT_EQ(bone->getChildArmature(), nullptr);
    EXPECT_TRUE(manager->getBoundingBox().equals(lumo2d::Rect::ZERO));
    // With index 7 still current, an update and a draw have to cope with there being no display at
    // all.
    armature->update(1.0f / 60);
    EXPECT_EQ(drawnVertices(armature), 0);
}

TEST_F(BoneDisplays, AParticleDisplayFollowsPositionAndScaleButNotRotation) {
    Armature* armature = armatureShowing("sparks", {display<ParticleDisplayData>("particles/gravity.plist")});
    Bone* bone = armature->getBone("bone");
    bone->changeDisplayWithIndex(0, false);
    auto* particles = dynamic_cast<lumo2d::ParticleSystemQuad*>(bone->getDisplayRenderNode());
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(bone->getDisplayRenderNodeType(), 2);
    EXPECT_EQ(particles->getParent(), armature) << "placed in the armature's space";
    // The parent pointer is set without adding the system to the children, so code that walks the
    // armature's children will not come across it.
    EXPECT_EQ(std::count(armature->getChildren().begin(), armature->getChildren().end(), particles), 0);

    FrameData* pose = bone->getTweenData();
    pose->x = 10;
    pose->y = 20;
    pose->scaleX = 2;
    pose->scaleY = 3;
    pose->skewX = -0.5f;  // a turn
    pose->skewY = 0.5f;
    // The pose fields above are written directly, which tells the bone nothing. The flag makes the
    // next update work out the transform again.
    bone->setTransformDirty(true);
    armature->update(0.25f);

    EXPECT_NEAR(particles->getPosition().x, 10, 1e-4);
    EXPECT_NEAR(particles->getPosition().y, 20, 1e-4);
    EXPECT_NEAR(particles->getScaleX(), 2, 1e-4);
    EXPECT_NEAR(particles->getScaleY(), 3, 1e-4);
    // The skews of -0.5 and 0.5 turn the bone, but the particle system keeps a rotation of exactly
    // 0 and takes over only position and scale.
    EXPECT_EQ(particles->getRotationSkewX(), 0);
    EXPECT_EQ(particles->getRotationSkewY(), 0);
    EXPECT_FLOAT_EQ(particles->getElapsed(), 0.25f) << "advanced with the bone's dt";
    EXPECT_GT(particles->getParticleCount(), 0);
}

// A bone kept by someone else after its removal must not leave its particles pointing at an
// armature that may be gone.
TEST_F(BoneDisplays, RemovingABoneTakesItsParticlesOutOfTheArmaturesSpace) {
    Armature* armature = armatureShowing("sparks", {display<ParticleDisplayData>("particles/gravity.plist")});
    Bone* bone = armature->getBone("bone");
    bone->changeDisplayWithIndex(0, false);
    lumo2d::Node* particles = bone->getDisplayRenderNode();
    ASSERT_NE(particles, nullptr);
    // The extra reference keeps the bone, and through it the particle system, alive when the pool
    // is cleared below. The release at the end balances it, after the last use of the particles
    // pointer.
    bone->retain();

    armature->removeBone(bone, false);
    EXPECT_EQ(particles->getParent(), nullptr);
    lumo2d::PoolManager::getInstance()->getCurrentPool()->clear();  // the armature goes, the bone stays
    // Updating the orphaned bone must not put the old parent back, since the armature has been let
    // go by then.
    bone->update(0.25f);
    EXPECT_EQ(particles->getParent(), nullptr);
    bone->release();
}

TEST_F(BoneDisplays, VisibilityCollapsesSkinsKeepsNestedArmaturesAndHidesParticles) {
    Armature* painted = Armature::create("painted");
    ASSERT_NE(painted, nullptr);
    // The count with everything visible is the yardstick for the two hidden draws below, which are
    // expected to reach the same number.
    const int64_t shown = drawnVertices(painted);
    EXPECT_GT(shown, 0);

    DisplayManager* root = displays(painted, "root");
    root->setVisible(false);
    EXPECT_EQ(drawnVertices(painted), shown) << "an invisible skin is still submitted";
    // Hiding shows in the quad instead of in the count: all four corners fall on the origin, so
    // the quad still passes through the renderer but covers no area.
    const lumo2d::V3F_C4B_T2F_Quad quad = static_cast<Skin*>(root->getDisplayRenderNode())->getQuad();
    for (const lumo2d::Vec3& corner : {quad.bl.vertices, quad.br.vertices, quad.tr.vertices, quad.tl.vertices}) {
        EXPECT_TRUE(corner.x == 0 && corner.y == 0 && corner.z == 0);
    }
    // The point (12, 0) lies inside this skin while it is visible, so the miss comes from the flag
    // and not from the position.
    EXPECT_FALSE(root->containPoint(12, 0)) << "an invisible display is never hit";

    Armature* outer = armatureShowing(
        "outer", {display<ArmatureDisplayData>("painted"), display<ParticleDisplayData>("particles/gravity.plist")});
    DisplayManager* manager = displays(outer);
    manager->changeDisplayWithIndex(0, false);
    // The flag reaches the nested node, yet its drawing is unchanged: the count stays that of a
    // fully visible "painted" armature.
    manager->setVisible(false);
    EXPECT_FALSE(manager->getDisplayRenderNode()->isVisible());
    EXPECT_EQ(drawnVertices(outer), shown) << "the outer armature draws a nested one without a visibility test";

    // The manager remembers the flag and applies it on a switch, so the particle system is hidden
    // although setVisible() was called while the armature was shown.
    manager->changeDisplayWithIndex(1, false);
    EXPECT_FALSE(manager->getDisplayRenderNode()->isVisible()) << "a display shown later takes the flag";

    Armature* bare = armatureShowing("bare", {});
    displays(bare)->setVisible(false);  // nothing shown: ignored
    EXPECT_TRUE(displays(bare)->isVisible());
    EXPECT_TRUE(displays(bare)->getBoundingBox().equals(lumo2d::Rect::ZERO));
}

TEST_F(BoneDisplays, HitTestsTheSkinItself) {
    Armature* painted = Armature::create("painted");   // at the origin: armature space is world space
    DisplayManager* root = displays(painted, "root");  // 24 x 12, left edge middle at (0, 0)
    // The skin covers x from 0 to 24 and y from -6 to 6. So (12, 0) is inside and (0, -6) is a
    // corner, while (30, 0) lies past the right edge and (12, 7) above the top.
    EXPECT_TRUE(root->containPoint(12, 0));
    EXPECT_TRUE(root->containPoint(0, -6)) << "edges included";
    EXPECT_FALSE(root->containPoint(30, 0));
    EXPECT_FALSE(root->containPoint(12, 7));

    Armature* outer = armatureShowing("nestedHit", {display<ArmatureDisplayData>("painted")});
    // The same point hits the root skin of "painted" directly, but asking through the bone that
    // shows the nested armature gives a miss.
    displays(outer)->changeDisplayWithIndex(0, false);
    EXPECT_FALSE(displays(outer)->containPoint(12, 0)) << "only sprite displays are hit";
}

TEST_F(BoneDisplays, DisplaysThatCannotBeBuiltShowNothing) {
    // The particle factory refuses a description with a negative particle count.
    write("particles/refused.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>maxParticles</key><integer>-1</integer></dict></plist>
)");
    Armature* armature =
        armatureShowing("broken", {display<ParticleDisplayData>("particles/refused.plist"),
                                   display<ArmatureDisplayData>("absent"), display<SpriteDisplayData>("absent")});
    DisplayManager* manager = displays(armature);
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        // The entry itself exists and only its display is null. A record that fails therefore
        // keeps its place, and the indexes of later records do not shift.
        EXPECT_EQ(manager->getDecorativeDisplayByIndex(index)->getDisplay(), nullptr);
        manager->changeDisplayWithIndex(index, false);
        EXPECT_EQ(manager->getDisplayRenderNodeType(), DisplayManager::kNoDisplayType);
    }
    armature->update(1.0f / 60);
    EXPECT_EQ(drawnVertices(armature), 0);

    // A description that is not there gives a system without particles: shown, it draws nothing.
    Armature* missing = armatureShowing("missing", {display<ParticleDisplayData>("particles/absent.plist")});
    displays(missing)->changeDisplayWithIndex(0, false);
    missing->update(1.0f / 60);
    EXPECT_EQ(drawnVertices(missing), 0);
}

TEST_F(BoneDisplays, RebuildingTheListWhileShowingClearsWhatWasShown) {
    Armature* painted = Armature::create("painted");
    Bone* root = painted->getBone("root");
    DisplayManager* manager = root->getDisplayManager();
    // The armature shows its root display as soon as it is created; without that, the checks after
    // the rebuild would prove nothing.
    ASSERT_NE(manager->getCurrentDecorativeDisplay(), nullptr);

    manager->initDisplayList(root->getBoneData());
    EXPECT_EQ(manager->getCurrentDecorativeDisplay(), nullptr);
    EXPECT_EQ(manager->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(manager->getDisplayRenderNodeType(), DisplayManager::kNoDisplayType);
    EXPECT_EQ(manager->getCurrentDisplayIndex(), -1);
    EXPECT_EQ(root->getColliderDetector(), nullptr);
    // The dirty flag forces a full transform update while no display is shown, the state a rebuild
    // leaves behind.
    root->setTransformDirty(true);
    painted->update(1.0f / 60);

    // The rebuild put the index back to -1, which makes 0 a real change here. Had it stayed at 0,
    // the call would have counted as the current index and shown nothing.
    manager->changeDisplayWithIndex(0, false);
    EXPECT_EQ(manager->getDisplayRenderNode(), manager->getDecorativeDisplayByIndex(0)->getDisplay());
    EXPECT_NE(manager->getDisplayRenderNode(), nullptr);
}

// The bone keeps a separate pointer to the shown skin beside the manager's render node. The two
// must agree after each switch to a skin, and the skin pointer must be null for anything else.
TEST_F(BoneDisplays, TheDrawnSkinIsTheOneShownAfterEverySwitch) {
    Armature* armature =
        armatureShowing("drawn", {display<SpriteDisplayData>("mid"), display<ArmatureDisplayData>("single")});
    Bone* bone = armature->getBone("bone");
    DisplayManager* manager = displays(armature);

    manager->changeDisplayWithIndex(0, false);
    ASSERT_NE(bone->getDisplayRenderSkin(), nullptr);
    EXPECT_EQ(bone->getDisplayRenderSkin(), manager->getDisplayRenderNode());
    // One skin is one quad, drawn as two triangles, which makes 6 vertices.
    EXPECT_EQ(drawnVertices(armature), 6);

    manager->changeDisplayWithIndex(1, false);
    EXPECT_EQ(bone->getDisplayRenderSkin(), nullptr) << "a nested armature is no skin";
    manager->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(bone->getDisplayRenderSkin(), nullptr);
    EXPECT_EQ(drawnVertices(armature), 0);

    manager->changeDisplayWithIndex(0, false);
    manager->initDisplayList(bone->getBoneData());  // the shown skin goes with the old list
    // A skin pointer that outlived the rebuild would let the next draw reach into a destroyed
    // skin; the zero count below confirms that nothing is drawn.
    EXPECT_EQ(bone->getDisplayRenderSkin(), nullptr);
    EXPECT_EQ(drawnVertices(armature), 0);
    manager->changeDisplayWithIndex(0, false);
    EXPECT_EQ(bone->getDisplayRenderSkin(), manager->getDisplayRenderNode());
    EXPECT_EQ(drawnVertices(armature), 6);
}

}  // namespace
}  // namespace lumostudio
