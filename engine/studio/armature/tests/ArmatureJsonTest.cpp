// The JSON armature reader: the conversions and version rules of the format over small documents,
// a byte-order mark, text that does not parse, and the sprite sheets a file names.

#include "engine/2d/SpriteFrameCache.h"
#include "engine/2d/tests/SpriteSheetFixture.h"
#include "engine/studio/armature/AnimationData.h"
#include "engine/studio/armature/ArmatureData.h"
#include "engine/studio/armature/ContourData.h"
#include "engine/studio/armature/TextureData.h"
#include "engine/studio/armature/tests/ArmatureFixture.h"

#include <gtest/gtest.h>

#include "tests/support/Subprocess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lumostudio {
namespace {

// Every field of every record a load registered, one line each.
std::string dumpArmatureRecords(const ArmatureDataManager& manager, const FileContents& contents) {
    std::ostringstream out;
    // Prints the fields that bones, skins and frames share, so all three read alike in the dump.
    // The stream's default format rounds to six significant digits: 0.1f prints as 0.1, and
    // smaller differences between two loads do not show.
    auto base = [&out](const BaseData& node) {
        out << " x=" << node.x << " y=" << node.y << " z=" << node.zOrder << " k=" << node.skewX << "," << node.skewY
            << " c=" << node.scaleX << "," << node.scaleY << " tr=" << node.tweenRotate
            << " color=" << node.useColorInfo << ":" << node.a << "," << node.r << "," << node.g << "," << node.b;
    };
    // Walks the names listed for the file, not the manager's whole registry, so the dump covers
    // what that path brought, in its listed order. Each listed name must have a record, because
    // the pointers are used unchecked.
    for (const std::string& name : contents.armatures) {
        const ArmatureData* armature = manager.getArmatureData(name);
        out << "armature " << armature->name << " v=" << armature->version << "\n";
        // The expected text in ReadsEveryRecordAsStored has body, arm, fire, which is the order of
        // the document and not of the alphabet, so this iteration order is part of what the dump
        // checks.
        for (const auto& [boneName, bone] : armature->bones) {
            out << " bone " << boneName << " parent=" << bone->parentName;
            base(*bone);
            out << "\n";
            for (const DisplayData* display : bone->displays) {
                out << "  display " << display->displayType << " " << display->displayName;
                // The class of the record decides whether a skin is printed, not the type number:
                // the display of type 5 in kHeroJson prints one, while the one of type 2 prints
                // only its type and name.
                if (const auto* sprite = dynamic_cast<const SpriteDisplayData*>(display)) {
                    base(sprite->skinData);
                }
                out << "\n";
            }
        }
    }
    for (const std::string& name : contents.animations) {
        const AnimationData* animation = manager.getAnimationData(name);
        out << "animation " << animation->name << "\n";
        for (const std::string& movementName : animation->movementNames) {
            const MovementData* movement = animation->getMovement(movementName);
            out << " movement " << movement->name << " dr=" << movement->duration << " sc=" << movement->scale
                << " to=" << movement->durationTo << " tw=" << movement->durationTween << " lp=" << movement->loop
                << " e=" << movement->tweenEasing << "\n";
            for (const auto& [trackName, track] : movement->boneTracks) {
                out << "  track " << trackName << " dl=" << track->delay << " sc=" << track->scale
                    << " dr=" << track->duration << "\n";
                for (const FrameData* frame : track->frames) {
                    // The parameter count is printed apart from the parameters, so a count that
                    // disagrees with the list shows up: two values give "ep=2,0.1,0.2", none gives
                    // "ep=0".
                    out << "   frame i=" << frame->frameIndex << " dr=" << frame->duration
                        << " e=" << frame->tweenEasing << " dI=" << frame->displayIndex
                        << " bd=" << frame->blendFunc.src << "," << frame->blendFunc.dst << " tf=" << frame->tweenFrame
                        << " evt=" << frame->eventName << " ep=" << frame->easingParamCount;
                    for (float param : frame->easingParams) {
                        out << "," << param;
                    }
                    base(*frame);
                    out << "\n";
                }
            }
        }
    }
    // Textures come last in the dump; ContentScaleDoublesPositionsOnly relies on this when it
    // compares everything from the first "texture" to the end.
    for (const std::string& name : contents.textures) {
        const TextureData* texture = manager.getTextureData(name);
        out << "texture " << texture->name << " " << texture->width << "x" << texture->height
            << " p=" << texture->pivotX << "," << texture->pivotY << "\n";
        for (const ContourData* contour : texture->contours) {
            out << " contour";
            for (const lumo2d::Vec2& vertex : contour->vertices) {
                out << " (" << vertex.x << "," << vertex.y << ")";
            }
            out << "\n";
        }
    }
    return out.str();
}

// Three bones, two movements, a texture with a contour. Armature and display records keep the
// member order the binary form reads by position.
constexpr const char* kHeroJson = R"({
  "content_scale": 1.0,
  "armature_data": [{"strVersion": "1.1", "version": 1.1, "name": "hero", "bone_data": [
    {"name": "body", "x": 1.5, "y": -2, "z": 1, "kX": 0.5, "kY": -0.5, "cX": 2, "cY": 3,
     "display_data": [{"name": "body.png", "displayType": 0,
                       "skin_data": [{"x": 4, "y": 5, "cX": 1.5, "cY": 0.5, "kX": 0.25, "kY": 0.75}]}]},
    {"name": "arm", "parent": "body", "color": {"a": 100, "r": 10, "g": 20, "b": 30},
     "display_data": [{"name": "", "displayType": 5, "skin_data": []}]},
    {"name": "fire", "parent": "arm", "display_data": [{"name": "", "displayType": 2, "plist": "fx/fire.plist"}]}]}],
  "animation_data": [{"name": "hero", "mov_data": [
    {"name": "walk", "dr": 10, "sc": 0.5, "to": 3, "drTW": 12, "lp": false, "twE": 4, "mov_bone_data": [
      {"name": "body", "dl": 0.25, "frame_data": [
        {"fi": 0, "x": 1, "y": 2, "twE": 1, "dI": 0, "tweenFrame": false, "evt": "step", "twEP": [0.1, 0.2]},
        {"fi": 10, "x": 3, "bd_src": 1, "bd_dst": 771, "dI": -1}]}]},
    {"name": "idle", "mov_bone_data": [{"name": "arm", "frame_data": [{"fi": 0}]}]}]}],
  "texture_data": [{"name": "body", "width": 40, "height": 20, "pX": 0.25, "pY": 0.75,
                    "contour_data": [{"vertex": [{"x": 1, "y": 2}, {"x": 3, "y": 4}, {"x": 5, "y": 6}]}]}]
})";

// Writes the JSON text as stem.json and its binary twin stem.uib.
void writeArmatureTwins(const std::filesystem::path& folder, const std::string& stem, const std::string& json) {
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the script below opens the file.
    std::ofstream(folder / (stem + ".json"), std::ios::binary) << json;
    const std::string writer = std::string(std::getenv("LUMORA_TEST_DATA")) + "/studio/make_uib.py";
    // The script takes the JSON path and then the path to write. This needs python3 on the search
    // path and LUMORA_TEST_DATA set, since a null from getenv cannot be made into a string.
    const support::ProcessResult result = support::runProcess(
        {"python3", writer, (folder / (stem + ".json")).string(), (folder / (stem + ".uib")).string()});
    // A failed conversion is reported with the script's error output but does not stop the test,
    // so later failures about a .uib file may only follow from this one.
    EXPECT_EQ(result.exitCode, 0) << result.err;
}

// Hands text straight to the reader, with no file on disk, so these tests see the parsing alone;
// those that go through the manager write a file first.
class ArmatureJson : public testing::ArmatureFixture {
protected:
    // Reads the text as the file anim/hero.ExportJson; answers what it registered.
    std::string read(const std::string& text, const std::string& path = "anim/hero.ExportJson") {
        LoadContext context;
        context.filename = path;
        // Keeps the folder with its slash: "anim/hero.ExportJson" gives "anim/", under which
        // "fx/fire.plist" becomes "anim/fx/fire.plist". A path without a slash gives an empty
        // folder, since npos + 1 wraps to 0.
        context.baseDirectory = path.substr(0, path.rfind('/') + 1);
        // The path needs its contents entry before the parse, which lists the registered names
        // there; the dump then reads the same entry.
        manager->addRelativeData(path);
        DataReaderHelper::getInstance()->addDataFromJson(text, context);
        return dumpArmatureRecords(*manager, *manager->getRelativeData(path));
    }

    // Starts again with no records and no loaded paths.
    void reset() {
        testing::dropArmatureData();
        // The drop destroyed the instance `manager` pointed to, so it is fetched again. Record
        // pointers obtained before a reset must not be used after it.
        manager = ArmatureDataManager::getInstance();
    }

    // Finds a bone's track in a movement of the animation "hero". ASSERT macros cannot be used in
    // a function that returns a value, so each missing step records a failure and leads to null,
    // which callers check before going on.
    MovementBoneData* track(const std::string& movement, const std::string& bone) const {
        AnimationData* animation = manager->getAnimationData("hero");
        EXPECT_NE(animation, nullptr);
        MovementData* movementData = animation == nullptr ? nullptr : animation->getMovement(movement);
        EXPECT_NE(movementData, nullptr);
        return movementData == nullptr ? nullptr : movementData->getMovementBoneData(bone);
    }

    // Leaves the outermost object open, so callers append further members and the closing brace.
    // The version is spliced in as raw text, which lets VersionRulesFollowTheLastArmatureRead slip
    // a second armature in through it.
    static std::string armatureAt(const std::string& version, const std::string& bones) {
        return R"({"armature_data": [{"name": "hero", "version": )" + version + R"(, "bone_data": [)" + bones + "]}]";
    }
};

TEST_F(ArmatureJson, ReadsEveryRecordAsStored) {
    // Members the document omits show their defaults: scale 1, colour 255 throughout and unused,
    // frame length 1, blend 770,771. Contour vertices come out reversed: (1,2) (3,4) (5,6) is
    // stored as (5,6) (3,4) (1,2).
    EXPECT_EQ(read(kHeroJson),
              "armature hero v=1.1\n"
              " bone body parent= x=1.5 y=-2 z=1 k=0.5,-0.5 c=2,3 tr=0 color=0:255,255,255,255\n"
              "  display 0 body.png x=4 y=5 z=0 k=0.25,0.75 c=1.5,0.5 tr=0 color=0:255,255,255,255\n"
              " bone arm parent=body x=0 y=0 z=0 k=0,0 c=1,1 tr=0 color=1:100,10,20,30\n"
              "  display 5  x=0 y=0 z=0 k=0,0 c=1,1 tr=0 color=0:255,255,255,255\n"
              " bone fire parent=arm x=0 y=0 z=0 k=0,0 c=1,1 tr=0 color=0:255,255,255,255\n"
              "  display 2 anim/fx/fire.plist\n"
              "animation hero\n"
              " movement walk dr=10 sc=0.5 to=3 tw=12 lp=0 e=4\n"
              "  track body dl=0.25 sc=1 dr=0\n"
              "   frame i=0 dr=1 e=1 dI=0 bd=770,771 tf=0 evt=step ep=2,0.1,0.2 x=1 y=2 z=0 k=0,0 c=1,1 tr=0 "
              "color=0:255,255,255,255\n"
              "   frame i=10 dr=1 e=0 dI=-1 bd=1,771 tf=1 evt= ep=0 x=3 y=0 z=0 k=0,0 c=1,1 tr=0 "
              "color=0:255,255,255,255\n"
              " movement idle dr=0 sc=1 to=0 tw=0 lp=1 e=0\n"
              "  track arm dl=0 sc=1 dr=0\n"
              "   frame i=0 dr=1 e=0 dI=0 bd=770,771 tf=1 evt= ep=0 x=0 y=0 z=0 k=0,0 c=1,1 tr=0 "
              "color=0:255,255,255,255\n"
              "texture body 40x20 p=0.25,0.75\n"
              " contour (5,6) (3,4) (1,2)\n");
}

TEST_F(ArmatureJson, ContentScaleDoublesPositionsOnly) {
    std::string scaled = kHeroJson;
    // The count of 20 is the length of the text searched for, so exactly that member is replaced.
    // The spelling must match kHeroJson: a failed find gives npos, and replace would throw.
    scaled.replace(scaled.find("\"content_scale\": 1.0"), 20, "\"content_scale\": 2.0");
    const std::string plain = read(kHeroJson, "anim/plain.json");
    // Both documents register the same names, so the first load's records go before the second is
    // read; its dump is a string and outlives them.
    reset();
    const std::string doubled = read(scaled);
    // The bone's 1.5, -2 becomes 3, -4 and its skin's 4, 5 becomes 8, 10. Frames move from 1, 2 to
    // 2, 4, while the easing parameters 0.1, 0.2 printed just before them stay.
    EXPECT_NE(doubled.find(" bone body parent= x=3 y=-4 "), std::string::npos) << doubled;
    EXPECT_NE(doubled.find("  display 0 body.png x=8 y=10 "), std::string::npos);
    EXPECT_NE(doubled.find("ep=2,0.1,0.2 x=2 y=4 "), std::string::npos);
    EXPECT_NE(doubled.find("ep=0 x=6 y=0 "), std::string::npos);
    // Textures, pivots and contours as stored.
    EXPECT_EQ(doubled.substr(doubled.find("texture")), plain.substr(plain.find("texture")));
}

TEST_F(ArmatureJson, ByteOrderMarkLoadsLikeTheSameFileWithout) {
    write("armature/plain.json", kHeroJson);
    // The three bytes are the UTF-8 byte-order mark. The two files also differ in suffix, so equal
    // dumps show that ".json" and ".ExportJson" are read alike.
    write("armature/marked.ExportJson", std::string("\xEF\xBB\xBF") + kHeroJson);
    manager->addArmatureFileInfo("armature/plain.json");
    const std::string plain = dumpArmatureRecords(*manager, *manager->getRelativeData("armature/plain.json"));
    reset();
    manager->addArmatureFileInfo("armature/marked.ExportJson");
    EXPECT_EQ(dumpArmatureRecords(*manager, *manager->getRelativeData("armature/marked.ExportJson")), plain);
    // Two empty dumps would also be equal; this makes sure that something was loaded.
    EXPECT_NE(plain.find("armature hero"), std::string::npos);
}

TEST_F(ArmatureJson, TextThatDoesNotParseRegistersNothingAndCountsAsLoaded) {
    constexpr char kCutByZero[] = "{\"armature_data\"\0: []}";
    // Four ways to fail: no text, an array cut short, valid JSON whose root is not an object, and
    // a zero byte inside the text. The last is built with an explicit length, because the plain
    // constructor would stop at the zero; the - 1 leaves out the literal's own terminator.
    for (const std::string& text : {std::string(), std::string("{\"armature_data\": ["), std::string("[1, 2]"),
                                    std::string(kCutByZero, sizeof(kCutByZero) - 1)}) {
        write("armature/broken.json", text);
        manager->addArmatureFileInfo("armature/broken.json");
        const FileContents* contents = manager->getRelativeData("armature/broken.json");
        EXPECT_TRUE(contents->armatures.empty() && contents->plistFiles.empty()) << text;
        EXPECT_EQ(DataReaderHelper::getInstance()->getLoadedFiles(), std::vector<std::string>{"armature/broken.json"});
        // The broken path counts as loaded, so without a reset the next round's text under the
        // same path would not be read.
        reset();
    }
}

TEST_F(ArmatureJson, FramesWithLengthsBelowVersionPointThree) {
    // Frames given by length get their start, and the track ends on a copy of its last frame.
    const std::string animation =
        R"("animation_data": [{"name": "hero", "mov_data": [{"name": "walk", "mov_bone_data": [{"name": "body",
           "frame_data": [{"dr": 2, "fi": 7, "x": 1}, {"dr": 3, "x": 2, "twEP": [0.5]}]}]}]}]})";
    // The second document has no armature and so no version at all; the rules for old files hold
    // for it too.
    for (const std::string& text : {armatureAt("0.2", "") + "," + animation, "{" + animation}) {
        read(text);
        MovementBoneData* body = track("walk", "body");
        ASSERT_NE(body, nullptr) << text;
        // Lengths 2 and 3 start at 0 and 2, and the closing copy stands at 5, which is also the
        // track's duration. The stored "fi" of 7 plays no part.
        ASSERT_EQ(body->frames.size(), 3u);
        EXPECT_EQ(body->duration, 5.0f);
        std::vector<int> indices;
        for (const FrameData* frame : body->frames) {
            indices.push_back(frame->frameIndex);
        }
        EXPECT_EQ(indices, (std::vector<int>{0, 2, 5}));
        // The closing frame is a full copy of the one before it, easing parameters included.
        EXPECT_EQ(body->frames[2]->x, 2.0f);
        EXPECT_EQ(body->frames[2]->easingParams, std::vector<float>{0.5f});
        reset();
    }
}

TEST_F(ArmatureJson, VersionRulesFollowTheLastArmatureRead) {
    // Skews more than half a turn apart are unwrapped below 1.0 only; colours are read from 1.1.
    const std::string animation =
        R"(, "animation_data": [{"name": "hero", "mov_data": [{"name": "turn", "mov_bone_data": [{"name": "body",
           "frame_data": [{"fi": 0, "kX": 3}, {"fi": 4, "kX": -3, "color": {"a": 128}}]}]}]}]})";
    const std::string bone = R"({"name": "body", "color": {"a": 128}})";
    struct Case {
        std::string versions;
        float firstSkew;
        bool color;
    };
    // The last row's text closes "hero" at version 0.5 and opens "other" at 1.1, which then takes
    // the bone list that armatureAt appends. The animation is still named "hero" but follows 1.1:
    // no unwrapping, and colour is read.
    for (const Case& c :
         std::vector<Case>{{"0.5", 3.0f - 2.0f * 3.14159265f, false},
                           {"1.0", 3.0f, false},
                           {"1.1", 3.0f, true},
                           {"0.5, \"bone_data\": []}, {\"name\": \"other\", \"version\": 1.1", 3.0f, true}}) {
        const std::string text = armatureAt(c.versions, bone) + animation;
        read(text);
        // In the last row "hero" has no bones, so this may be null; it is used only under the
        // length test further down.
        const BoneData* body = manager->getArmatureData("hero")->getBoneData("body");
        MovementBoneData* turn = track("turn", "body");
        ASSERT_NE(turn, nullptr) << text;
        EXPECT_NEAR(turn->frames[0]->skewX, c.firstSkew, 1e-5) << c.versions;
        EXPECT_EQ(turn->frames[1]->useColorInfo, c.color) << c.versions;
        if (c.color) {
            // Only the alpha is given, and the other channels keep 255.
            EXPECT_EQ(turn->frames[1]->getColor(), lumo2d::Color4B(255, 255, 255, 128));
        }
        // Holds for the plain versions such as "0.5", three characters long, and leaves out the
        // row with two armatures.
        if (c.versions.size() == 3) {
            EXPECT_EQ(body->useColorInfo, c.color);
            // Below 1.1 the stored alpha of 128 is passed over and the default 255 remains.
            EXPECT_EQ(body->a, c.color ? 128 : 255);
        }
        reset();
    }
}

TEST_F(ArmatureJson, DefaultsOfSkinsMovementsAndDisplays) {
    read(armatureAt("1.1", R"({"name": "body", "display_data": [
        {"name": "a.png", "skin_data": [{"x": 1}]}, {"name": "b.png", "skin_data": []}, {"name": "c", "displayType": 7},
        {"displayType": 2, "plist": "../../../secret.plist"}]})") +
         R"(, "animation_data": [{"name": "hero", "mov_data": [{"name": "noLength", "sc": 2},
            {"name": "withLength", "sc": 2, "dr": 6}]}]})");
    const BoneData* body = manager->getArmatureData("hero")->getBoneData("body");
    // Each entry keeps its place, even the one of type 7 and the one whose path is refused, so the
    // positions match the document.
    ASSERT_EQ(body->displays.size(), 4u);
    // "a.png" gives no displayType and is still read as a sprite.
    const auto* skinned = dynamic_cast<const SpriteDisplayData*>(body->displays[0]);
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->skinData.skewX, 1.0f);  // skins default to one radian
    EXPECT_EQ(skinned->skinData.skewY, 1.0f);
    const auto* bare = dynamic_cast<const SpriteDisplayData*>(body->displays[1]);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->skinData.skewX, 0.0f);  // an empty skin list keeps the initial skin
    // A type without a record of its own keeps its number but loses the name "c".
    EXPECT_EQ(body->displays[2]->displayType, 7);
    EXPECT_EQ(body->displays[2]->displayName, "");
    EXPECT_EQ(body->displays[3]->displayName, "");  // outside the file's folder
    AnimationData* animation = manager->getAnimationData("hero");
    // In JSON "sc" counts only beside "dr": without a length the stored 2 is ignored and the scale
    // stays 1.
    EXPECT_EQ(animation->getMovement("noLength")->scale, 1.0f);
    EXPECT_EQ(animation->getMovement("withLength")->scale, 2.0f);
}

TEST_F(ArmatureJson, EasingParametersSurviveACopy) {
    read(armatureAt("1.1", "") + R"(, "animation_data": [{"name": "hero", "mov_data": [{"name": "ease",
        "mov_bone_data": [{"name": "body", "frame_data": [{"twEP": [0.1, 0.2, 0.3, 0.4]}, {"twEP": [1, null]}]}]}]}]})");
    MovementBoneData* ease = track("ease", "body");
    ASSERT_NE(ease, nullptr);
    FrameData copy;
    copy.copy(*ease->frames[0]);
    // Runs the same checks on the frame as read and on its copy, so the count and the values must
    // both be carried over.
    for (const FrameData* frame :
         {static_cast<const FrameData*>(ease->frames[0]), static_cast<const FrameData*>(&copy)}) {
        EXPECT_EQ(frame->easingParamCount, 4);
        EXPECT_EQ(frame->easingParams, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    }
    // A null entry reads as 0 and keeps its place, so the parameters after it would not shift.
    EXPECT_EQ(ease->frames[1]->easingParams, (std::vector<float>{1.0f, 0.0f}));
}

// The same documents as ".json" and as ".uib", loaded through the data manager.
class ArmatureBinary : public testing::ArmatureFixture {
protected:
    // Loads anim/stem.suffix after writing both forms of the text; answers the dump of its records.
    std::string load(const std::string& json, const std::string& suffix, const std::string& stem = "doc") {
        // Starts from an empty registry each time, so a second load of the same stem is read anew
        // and no name is left from the form before. Record pointers from an earlier load are dead
        // after this.
        testing::dropArmatureData();
        manager = ArmatureDataManager::getInstance();
        // Both forms are written whichever suffix is asked for, so the two are made from the same
        // text.
        writeArmatureTwins(resources() / "anim", stem, json);
        const std::string path = "anim/" + stem + suffix;
        manager->addArmatureFileInfo(path);
        return dumpArmatureRecords(*manager, *manager->getRelativeData(path));
    }

    const BoneData* bone(const std::string& armature, const std::string& name) const {
        const ArmatureData* armatureData = manager->getArmatureData(armature);
        // Null for an armature that was not registered, so callers can assert on a single pointer.
        return armatureData == nullptr ? nullptr : armatureData->getBoneData(name);
    }
};

TEST_F(ArmatureBinary, TheThreeFormsLoadToEqualRecords) {
    const std::string json = load(kHeroJson, ".json");
    // Written by hand because load() makes only the .json and .uib twins; the registry is dropped
    // here for the same reason as in load().
    write("anim/marked.ExportJson", std::string("\xEF\xBB\xBF") + kHeroJson);
    testing::dropArmatureData();
    manager = ArmatureDataManager::getInstance();
    manager->addArmatureFileInfo("anim/marked.ExportJson");
    EXPECT_EQ(dumpArmatureRecords(*manager, *manager->getRelativeData("anim/marked.ExportJson")), json);
    EXPECT_EQ(load(kHeroJson, ".uib"), json);
    // Textures are the last section of the document, so this also shows that the compared dumps
    // reach its end.
    EXPECT_NE(json.find("texture body"), std::string::npos);
}

TEST_F(ArmatureBinary, WhereTheFormsDiffer) {
    // Skins default to one radian in JSON only; JSON reads "sc" only beside "dr"; binary records
    // read before "content_scale" keep the scale 1.
    const std::string text = R"({"armature_data": [{"s": "", "version": 1.1, "name": "hero", "bone_data": [
        {"name": "body", "x": 1, "display_data": [{"name": "a.png", "displayType": 0, "skin_data": [{"x": 1}]}]}]}],
      "content_scale": 2,
      "animation_data": [{"name": "hero", "mov_data": [{"name": "noLength", "sc": 2},
        {"name": "withLength", "sc": 2, "dr": 6, "mov_bone_data": [{"name": "body", "frame_data": [{"x": 1}]}]}]}]})";
    struct Case {
        const char* suffix;
        float skinSkew;
        float noLengthScale;
        float boneX;
    };
    // JSON applies the scale wherever it stands in the document, so the bone's 1 becomes 2. The
    // binary form reads the armature before it meets the scale, and the bone and its skin stay at
    // 1.
    for (const Case& c : {Case{".json", 1.0f, 1.0f, 2.0f}, Case{".uib", 0.0f, 2.0f, 1.0f}}) {
        load(text, c.suffix);
        const BoneData* body = bone("hero", "body");
        ASSERT_NE(body, nullptr) << c.suffix;
        EXPECT_EQ(body->x, c.boneX) << c.suffix;
        const auto* skin = dynamic_cast<const SpriteDisplayData*>(body->displays[0]);
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->skinData.skewX, c.skinSkew) << c.suffix;
        EXPECT_EQ(skin->skinData.x, c.boneX) << c.suffix;
        const AnimationData* animation = manager->getAnimationData("hero");
        EXPECT_EQ(animation->getMovement("noLength")->scale, c.noLengthScale) << c.suffix;
        const MovementData* withLength = animation->getMovement("withLength");
        EXPECT_EQ(withLength->scale, 2.0f);
        // The animation follows "content_scale" in the document, so its frame is doubled in both
        // forms.
        EXPECT_EQ(withLength->getMovementBoneData("body")->frames[0]->x, 2.0f) << c.suffix;
    }
}

TEST_F(ArmatureBinary, VersionRulesInBothForms) {
    const std::string text = R"({"armature_data": [{"s": "", "version": 0.2, "name": "old", "bone_data": []}],
      "animation_data": [{"name": "old", "mov_data": [{"name": "walk", "mov_bone_data": [{"name": "body",
        "frame_data": [{"dr": 2, "fi": 7}, {"dr": 3, "x": 2}]}]}]}]})";
    for (const char* suffix : {".json", ".uib"}) {
        load(text, suffix);
        const MovementBoneData* body =
            manager->getAnimationData("old")->getMovement("walk")->getMovementBoneData("body");
        // The same figures as in the JSON test: lengths 2 and 3 give starts 0 and 2 and a closing
        // copy at 5, so the old-version rule does not depend on the form.
        ASSERT_EQ(body->frames.size(), 3u) << suffix;
        EXPECT_EQ(body->duration, 5.0f);
        EXPECT_EQ(body->frames[1]->frameIndex, 2);
        EXPECT_EQ(body->frames[2]->frameIndex, 5);
        EXPECT_EQ(body->frames[2]->x, 2.0f);
    }
}

TEST_F(ArmatureBinary, ShortRecordsAreSkipped) {
    const std::string text = R"({"armature_data": [
        {"version": 1.1, "name": "short", "bone_data": []},
        {"s": "", "version": 1.1, "name": "hero", "bone_data": [
          {"name": "body", "color": {"a": 1, "r": 2}, "display_data": [
            {"name": "one"}, {"name": "untyped", "kind": 0, "skin_data": []}, {"name": "skinless", "displayType": 0},
            {"name": "kept", "displayType": 0, "skin_data": []}]}]}],
      "texture_data": [{"name": "t", "contour_data": [{"vertex": [{"x": 1}, {"x": 2, "y": 3}]}]}]})";
    load(text, ".uib");
    // This armature has three members where "hero" has four, and the binary form, which reads by
    // position, passes it over.
    EXPECT_EQ(manager->getArmatureData("short"), nullptr);
    const BoneData* body = bone("hero", "body");
    ASSERT_NE(body, nullptr);
    // Of the four displays only "kept" has both a displayType and a skin list. Skipped entries
    // leave no gap, so it stands at position 0, unlike in JSON, where each entry keeps its place.
    ASSERT_EQ(body->displays.size(), 1u);
    EXPECT_EQ(body->displays[0]->displayName, "kept");
    // A colour of other than four members only turns colour on.
    EXPECT_TRUE(body->useColorInfo);
    // The stored 1 and 2 are not taken; the channels keep their defaults.
    EXPECT_EQ(body->getColor(), lumo2d::Color4B(255, 255, 255, 255));
    const TextureData* texture = manager->getTextureData("t");
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->contours.size(), 1u);
    const std::vector<lumo2d::Vec2>& vertices = texture->contours[0]->vertices;
    // The first vertex lacks a y and is dropped, while the contour itself stays with the one
    // complete point.
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_EQ(vertices[0].x, 2.0f);
    EXPECT_EQ(vertices[0].y, 3.0f);

    // A root that is an array registers nothing, so the dump has no lines at all.
    const std::string arrayRoot = load(R"([{"armature_data": []}])", ".uib", "array");
    EXPECT_EQ(arrayRoot, "");
    write("anim/garbage.uib", "not a container");
    manager->addArmatureFileInfo("anim/garbage.uib");
    // Bytes that are no container still leave a contents entry for the path, with nothing listed
    // in it.
    EXPECT_TRUE(manager->getRelativeData("anim/garbage.uib")->armatures.empty());
}

class ArmatureJsonSheets : public lumo2d::testing::SpriteSheetFixture {
protected:
    // This fixture builds on the sheet fixture, so it has no `manager` member and must drop the
    // registry itself, ahead of the base teardown.
    void TearDown() override {
        testing::dropArmatureData();
        SpriteSheetFixture::TearDown();
    }
};

TEST_F(ArmatureJsonSheets, RegistersTheSheetsTheFileNamesAndDropsThemWithIt) {
    copyResource("sprites/sheet-0.plist", "anim/hero0.plist");
    copyResource("sprites/sheet.png", "anim/hero0.png");
    copyResource("sprites/ui/icons.plist", "anim/ui/icons.plist");
    copyResource("sprites/ui/icons.png", "anim/ui/icons.png");
    // A name leaving the folder is passed over; a null entry ends the list.
    writeArmatureTwins(resources() / "anim", "hero",
                       R"({"config_file_path": ["hero0.png", "../../outside.png", "ui/icons", null, "later.png"]})");
    lumo2d::SpriteFrameCache* frames = lumo2d::SpriteFrameCache::getInstance();
    // Each form goes through a whole cycle: load, remove, load again, remove.
    for (const std::string path : {"anim/hero.json", "anim/hero.uib"}) {
        ArmatureDataManager* manager = ArmatureDataManager::getInstance();
        manager->addArmatureFileInfo(path);
        // "hero0.png" leads to the plist of the same stem, and "ui/icons" works without a suffix.
        // "later.png" is missing from the list because the null before it ended the reading.
        EXPECT_EQ(manager->getRelativeData(path)->plistFiles,
                  (std::vector<std::string>{"anim/hero0.plist", "anim/ui/icons.plist"}))
            << path;
        EXPECT_NE(frames->getSpriteFrameByName("cell1.png"), nullptr);
        EXPECT_NE(frames->getSpriteFrameByName("icon.png"), nullptr);

        manager->removeArmatureFileInfo(path);
        EXPECT_EQ(frames->getSpriteFrameByName("cell1.png"), nullptr);
        EXPECT_EQ(frames->getSpriteFrameByName("icon.png"), nullptr);

        // Loading after a removal must bring the frames back, so the path may not be left marked
        // as loaded.
        manager->addArmatureFileInfo(path);
        EXPECT_NE(frames->getSpriteFrameByName("cell1.png"), nullptr);
        EXPECT_NE(frames->getSpriteFrameByName("icon.png"), nullptr);
        // Clears the frames before the next form is tried; otherwise its checks could pass on
        // frames left in the cache by this one.
        manager->removeArmatureFileInfo(path);
        testing::dropArmatureData();
    }
}

TEST_F(ArmatureJsonSheets, ReaderAloneRegistersNoSheet) {
    copyResource("sprites/sheet-0.plist", "anim/hero0.plist");
    copyResource("sprites/sheet.png", "anim/hero0.png");
    write("anim/hero.json", R"({"config_file_path": ["hero0.png"]})");
    // Goes past the manager and calls the reader directly. The sheet's files are in place, so the
    // missing frame below is not due to a missing file: registering sheets takes a load through
    // the manager.
    DataReaderHelper::getInstance()->addDataFromFile("anim/hero.json");
    EXPECT_EQ(lumo2d::SpriteFrameCache::getInstance()->getSpriteFrameByName("cell1.png"), nullptr);
}

}  // namespace
}  // namespace lumostudio
