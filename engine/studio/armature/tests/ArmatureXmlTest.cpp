// The XML armature reader over the hand-written files of tests/data/studio/armature: loading a path
// once, the records and conversions the format defines, files that lack parts, and the faulty files
// whose tracks have no frames, no armature or no bone, or whose sub-textures have no size.

#include "engine/studio/armature/AnimationData.h"
#include "engine/studio/armature/ArmatureData.h"
#include "engine/studio/armature/TextureData.h"
#include "engine/studio/armature/tests/ArmatureFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace lumostudio {
namespace {

constexpr float kXmlPi = std::numbers::pi_v<float>;

// Files are loaded through the reader and their records then looked up in the manager, which is
// how the tests see what was registered.
class ArmatureXml : public testing::ArmatureFixture {
protected:
    void load(const std::string& path) { DataReaderHelper::getInstance()->addDataFromFile(path); }

    // The track of a registered animation's movement; fails the test when it is missing.
    MovementBoneData* track(const std::string& animation, const std::string& movement, const std::string& bone) {
        // Uses EXPECT, since a fatal assertion cannot stand in a function that returns a value.
        // Each look-up passes null on without dereferencing it, so a missing animation fails all
        // three checks and returns null, and the caller can stop with its own ASSERT_NE.
        AnimationData* animationData = manager->getAnimationData(animation);
        EXPECT_NE(animationData, nullptr) << animation;
        MovementData* movementData = animationData == nullptr ? nullptr : animationData->getMovement(movement);
        EXPECT_NE(movementData, nullptr) << movement;
        MovementBoneData* trackData = movementData == nullptr ? nullptr : movementData->getMovementBoneData(bone);
        EXPECT_NE(trackData, nullptr) << bone;
        return trackData;
    }

    // The start frame of each key frame, in stored order, so one comparison covers both their
    // number and their places.
    static std::vector<int> frameIndices(const MovementBoneData& trackData) {
        std::vector<int> indices;
        for (const FrameData* frame : trackData.frames) {
            indices.push_back(frame->frameIndex);
        }
        return indices;
    }
};

TEST_F(ArmatureXml, FixturesAreWellFormed) {
    // Looks at this directory only, without descending, and takes names that end in exactly
    // ".xml".
    for (const auto& entry : std::filesystem::directory_iterator(resources() / "armature")) {
        if (entry.path().extension() == ".xml") {
            // With --noout xmllint only parses the file and does not print it back.
            run({"xmllint", "--noout", entry.path().string()});
        }
    }
}

TEST_F(ArmatureXml, ReadsAPathOnceUntilItIsForgotten) {
    // The two names differ in case alone, so the resource directory must be on a file system that
    // tells them apart; elsewhere the copy would hit its own source.
    std::filesystem::copy_file(resources() / "armature/hero.xml", resources() / "armature/hero.XML");
    load("armature/hero.XML");
    EXPECT_EQ(manager->getArmatureData("hero"), nullptr);
    // The path is remembered although nothing was registered from it, so being listed as loaded
    // does not mean that records exist.
    EXPECT_EQ(DataReaderHelper::getInstance()->getLoadedFiles(), std::vector<std::string>{"armature/hero.XML"});

    load("armature/hero.xml");
    ASSERT_NE(manager->getArmatureData("hero"), nullptr);
    // Removes the record but not the remembered path, so the next load of the same path does
    // nothing. Only removeConfigFile() below makes the reader open the file again.
    manager->removeArmatureData("hero");
    load("armature/hero.xml");
    EXPECT_EQ(manager->getArmatureData("hero"), nullptr);  // not read again

    DataReaderHelper::getInstance()->removeConfigFile("armature/hero.xml");
    load("armature/hero.xml");
    EXPECT_NE(manager->getArmatureData("hero"), nullptr);
}

TEST_F(ArmatureXml, ReadsNamedBonesAndTheirDisplaysInFileOrder) {
    load("armature/hero.xml");
    EXPECT_EQ(manager->getRelativeData("armature/hero.xml")->armatures, std::vector<std::string>{"hero"});
    ArmatureData* armature = manager->getArmatureData("hero");
    ASSERT_NE(armature, nullptr);
    std::vector<std::string> boneNames;
    // The names are collected in the container's own order, so the comparison fails if the bones
    // are ever kept sorted or hashed.
    for (const auto& [name, bone] : armature->bones) {
        boneNames.push_back(name);
    }
    EXPECT_EQ(boneNames, (std::vector<std::string>{"body", "arm", "leg", "tail"}));

    BoneData* arm = armature->getBoneData("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->parentName, "body");
    EXPECT_EQ(arm->zOrder, 2);
    // Fatal, because the lines below index the list. Type and name are checked in pairs to show
    // that each display keeps its own type.
    ASSERT_EQ(arm->displays.size(), 2u);
    EXPECT_EQ(arm->displays[0]->displayType, 0);
    EXPECT_EQ(arm->displays[0]->displayName, "arm.png");
    EXPECT_EQ(arm->displays[1]->displayType, 1);
    EXPECT_EQ(arm->displays[1]->displayName, "sword");
}

TEST_F(ArmatureXml, ReadsMovementsAndTracksWithFrameIndices) {
    load("armature/hero.xml");
    AnimationData* animation = manager->getAnimationData("hero");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->movementNames, (std::vector<std::string>{"walk", "spin", "pose"}));
    MovementData* walk = animation->getMovement("walk");
    EXPECT_EQ(walk->duration, 6);
    EXPECT_EQ(walk->durationTo, 2);
    EXPECT_EQ(walk->durationTween, 4);
    EXPECT_FALSE(walk->loop);
    EXPECT_EQ(walk->tweenEasing, 0);  // "NaN"
    EXPECT_EQ(animation->getMovement("spin")->tweenEasing, 3);
    EXPECT_EQ(walk->boneTracks.size(), 4u);  // the second "body" and the unnamed track are skipped

    MovementBoneData* body = track("hero", "walk", "body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->scale, 2.0f);
    // Each index is the sum of the durations before it, here 2, 3 and 1. The closing copy stands
    // at 6, which is also the duration of the track, so a track can be sampled right up to its
    // end.
    EXPECT_EQ(frameIndices(*body), (std::vector<int>{0, 2, 5, 6}));
    EXPECT_EQ(body->duration, 6.0f);
    EXPECT_EQ(body->getFrameData(0)->x, 10.0f);
    EXPECT_EQ(body->getFrameData(3)->x, 30.0f);  // the last frame again
    EXPECT_EQ(body->getFrameData(3)->duration, 1);

    EXPECT_EQ(track("hero", "walk", "arm")->delay, -0.5f);
    EXPECT_EQ(track("hero", "walk", "leg")->delay, 0.0f);
    EXPECT_EQ(track("hero", "walk", "tail")->delay, -0.5f);

    MovementBoneData* spin = track("hero", "spin", "body");
    ASSERT_NE(spin, nullptr);
    // The stored angles are 3.283 and 3, not -3 and 3. Raising the first by a full turn leaves a
    // tween of about -0.28 radians, where the plain values would swing through 6.
    EXPECT_NEAR(spin->getFrameData(0)->skewX, -3.0f + 2 * kXmlPi, 1e-5f);
    EXPECT_NEAR(spin->getFrameData(1)->skewX, 3.0f, 1e-5f);
}

TEST_F(ArmatureXml, StoresChildFramesRelativeToTheParentFrameOfTheirTime) {
    load("armature/hero.xml");
    MovementBoneData* arm = track("hero", "walk", "arm");
    ASSERT_NE(arm, nullptr);
    // At frame 0 the body stands at x 10; at frame 3 it stands at x 20 turned a quarter clockwise.
    const FrameData* first = arm->getFrameData(0);
    // The body's x of 10 has been taken off; what is stored is the offset from the body, not a
    // place in the armature.
    EXPECT_NEAR(first->x, 5.0f, 1e-5f);
    EXPECT_NEAR(first->y, 0.0f, 1e-5f);
    EXPECT_NEAR(first->skewX, 0.0f, 1e-5f);
    // The body has key frames at 0, 2 and 5 but none at 3, so its pose must be found by time and
    // not by matching frame numbers.
    const FrameData* second = arm->getFrameData(1);
    EXPECT_NEAR(second->x, 0.0f, 1e-5f);
    EXPECT_NEAR(second->y, 5.0f, 1e-5f);
    // The arm carries the reverse of the body's quarter turn, so that composing the two gives back
    // its own unturned pose. The skews have opposite signs, as in any plain rotation here.
    EXPECT_NEAR(second->skewX, -kXmlPi / 2, 1e-5f);
    EXPECT_NEAR(second->skewY, kXmlPi / 2, 1e-5f);
}

TEST_F(ArmatureXml, ConvertsFrameAttributes) {
    load("armature/hero.xml");
    MovementBoneData* pose = track("hero", "pose", "body");
    ASSERT_NE(pose, nullptr);
    // Fatal, since the checks below index frames 0 to 6.
    ASSERT_EQ(pose->frames.size(), 8u);

    const FrameData* turned = pose->getFrameData(0);
    // Angles are stored in radians, and one rotation in the file becomes two skews of opposite
    // sign.
    EXPECT_NEAR(turned->skewX, kXmlPi / 2, 1e-6f);
    EXPECT_NEAR(turned->skewY, -kXmlPi / 2, 1e-6f);
    EXPECT_EQ(turned->y, -10.0f);
    EXPECT_EQ(turned->x, 0.0f);  // version 2.0 ignores "x"
    EXPECT_EQ(turned->blendFunc, lumo2d::BlendFunc::ALPHA_NON_PREMULTIPLIED);

    // A key frame of the track with the blend and easing it must have read. Rows 2 and 3 share a
    // blend but differ in easing, so the two are seen to be read independently.
    struct BlendRow {
        int frame;
        lumo2d::BlendFunc blend;
        int tweenEasing;
    };
    for (const BlendRow& row :
         {BlendRow{1, {GL_ONE, GL_ONE_MINUS_SRC_COLOR}, 0}, BlendRow{2, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, 3},
          BlendRow{3, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, 5}}) {
        SCOPED_TRACE(row.frame);
        EXPECT_EQ(pose->getFrameData(row.frame)->blendFunc, row.blend);
        EXPECT_EQ(pose->getFrameData(row.frame)->tweenEasing, row.tweenEasing);
    }

    const FrameData* tinted = pose->getFrameData(4);
    EXPECT_TRUE(tinted->useColorInfo);
    EXPECT_EQ((std::vector<int>{tinted->a, tinted->r, tinted->g, tinted->b}), (std::vector<int>{254, 127, 10, 100}));
    const FrameData* halfTinted = pose->getFrameData(5);  // "aM" 50 and "r" 7 alone
    // An "aM" of 50 is a percentage of 255: 127.5, cut to 127. The channels that are not given
    // fall back to 255 for g and 100 for b.
    EXPECT_EQ((std::vector<int>{halfTinted->a, halfTinted->r, halfTinted->g, halfTinted->b}),
              (std::vector<int>{127, 7, 255, 100}));

    const FrameData* named = pose->getFrameData(6);
    EXPECT_FALSE(named->tweenFrame);
    EXPECT_EQ(named->displayIndex, -1);
    // Four different strings, so that a name stored in the wrong field shows up.
    EXPECT_EQ(named->eventName, "hit");
    EXPECT_EQ(named->movementName, "swing");
    EXPECT_EQ(named->soundName, "step");
    EXPECT_EQ(named->soundEffectName, "clang");
    EXPECT_EQ(named->scaleX, 2.0f);
    EXPECT_EQ(named->scaleY, 0.5f);
    EXPECT_EQ(named->tweenRotate, 1.0f);
    EXPECT_EQ(named->zOrder, 3);
}

TEST_F(ArmatureXml, VersionPicksThePositionNames) {
    load("armature/hero.xml");
    // Loaded after hero.xml, so the version of the first file must not carry over to the second,
    // whose positions go by other attribute names.
    load("armature/legacy.xml");
    MovementBoneData* idle = track("legacy", "idle", "root");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->getFrameData(0)->x, 1.0f);
    EXPECT_EQ(idle->getFrameData(0)->y, -2.0f);

    for (const char* name : {"arm.png", "legacy.png"}) {
        SCOPED_TRACE(name);
        TextureData* texture = manager->getTextureData(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->pivotX, 0.5f);
        EXPECT_EQ(texture->pivotY, 0.75f);
    }
    TextureData* arm = manager->getTextureData("arm.png");
    ASSERT_EQ(arm->contours.size(), 1u);
    EXPECT_EQ(arm->contours[0]->vertices.size(), 2u);
    EXPECT_TRUE(arm->contours[0]->vertices[1].equals({4, -2}));
}

TEST_F(ArmatureXml, RegistersOnlyTheParsedPartsThatAFileHas) {
    // The elements are never closed, so parsing fails as a whole and the armature "cut", although
    // already opened, must not be registered.
    write("armature/broken.xml", R"(<skeleton version="2.0"><armatures><armature name="cut">)");
    write(
        "armature/atlas.xml",
        R"(<skeleton><TextureAtlas><SubTexture name="t.png" pX="2" lumo2d_pX="6" width="8"/></TextureAtlas></skeleton>)");
    load("armature/broken.xml");
    load("armature/atlas.xml");
    EXPECT_EQ(manager->getArmatureData("cut"), nullptr);
    // The record of the file exists even though it holds no armature and no animation; both lists
    // are simply empty.
    const FileContents* atlas = manager->getRelativeData("armature/atlas.xml");
    EXPECT_TRUE(atlas->armatures.empty());
    EXPECT_TRUE(atlas->animations.empty());
    ASSERT_NE(manager->getTextureData("t.png"), nullptr);
    // Pivots are stored as a fraction of the size: "pX" gives 2 / 8 = 0.25, while the other
    // attribute would have given 6 / 8 = 0.75.
    EXPECT_EQ(manager->getTextureData("t.png")->pivotX, 0.25f);  // no version reads "pX"
}

TEST_F(ArmatureXml, FaultyFilesLoadWithSoundValues) {
    load("armature/empty-track.xml");
    MovementBoneData* still = track("empty", "still", "root");
    ASSERT_NE(still, nullptr);
    // With no frame there is nothing to repeat at the end, so no closing copy appears and the
    // duration stays 0.
    EXPECT_TRUE(still->frames.empty());
    EXPECT_EQ(still->duration, 0.0f);

    // Without an armature, or without the bone in it, a track keeps its frames as they stand.
    load("armature/orphan.xml");
    // "ghost" stands for the track without an armature, "stub" for the one whose armature lacks
    // the bone.
    for (const auto& [animation, movement, bone] :
         {std::tuple{"ghost", "float", "child"}, std::tuple{"stub", "reach", "missing"}}) {
        SCOPED_TRACE(bone);
        MovementBoneData* trackData = track(animation, movement, bone);
        ASSERT_NE(trackData, nullptr);
        ASSERT_EQ(trackData->frames.size(), 2u);
        EXPECT_EQ(trackData->getFrameData(0)->x, 15.0f);
        EXPECT_EQ(trackData->getFrameData(0)->skewX, 0.0f);
    }

    // Values beyond an int saturate instead of overflowing.
    write("armature/huge.xml",
          R"(<skeleton version="2.0"><animations><animation name="huge"><mov name="m"><b name="root">
        <f dr="2000000000"><colorTransform aM="2000000000"/></f><f dr="2000000000"/></b></mov></animation></animations></skeleton>)");
    load("armature/huge.xml");
    MovementBoneData* huge = track("huge", "m", "root");
    ASSERT_NE(huge, nullptr);
    // 2000000000 percent of 255 is about 5.1e9, beyond the int range, so the alpha stops at
    // INT_MAX.
    EXPECT_EQ(huge->getFrameData(0)->a, INT_MAX);
    EXPECT_EQ(huge->getFrameData(1)->frameIndex, 2000000000);
    // The second key frame still fits at 2000000000, but the closing copy would stand at
    // 4000000000 and is held at INT_MAX.
    EXPECT_EQ(huge->getFrameData(2)->frameIndex, INT_MAX);

    load("armature/zero-size.xml");
    TextureData* line = manager->getTextureData("line.png");
    TextureData* dot = manager->getTextureData("dot.png");
    ASSERT_NE(line, nullptr);
    ASSERT_NE(dot, nullptr);
    // A side without a size cannot be divided by, so its pivot becomes the middle, 0.5. "line.png"
    // still gets a real fraction in x, while "dot.png" falls back on both axes.
    EXPECT_EQ(line->pivotX, 0.25f);
    EXPECT_EQ(line->pivotY, 0.5f);
    EXPECT_EQ(dot->pivotX, 0.5f);
    EXPECT_EQ(dot->pivotY, 0.5f);
}

}  // namespace
}  // namespace lumostudio
