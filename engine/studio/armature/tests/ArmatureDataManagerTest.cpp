// The armature data registry: names registered by two files, loading a path once and again after
// its removal, records that outlive their registration, and the sprite sheets a file brought.

#include "engine/2d/SpriteFrameCache.h"
#include "engine/2d/tests/SpriteSheetFixture.h"
#include "engine/studio/armature/tests/ArmatureFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumostudio {
namespace {

using ArmatureRegistry = testing::ArmatureFixture;

// Builds a document of one armature holding one bone, with no animations or textures; the bone's
// name tells which file a record came from.
std::string armatureFile(const std::string& armature, const std::string& bone) {
    return R"(<skeleton version="2.0"><armatures><armature name=")" + armature + R"("><b name=")" + bone +
           R"("/></armature></armatures></skeleton>)";
}

TEST_F(ArmatureRegistry, KeepsTheLastRegistrationAndRemovesByName) {
    write("armature/a.xml", armatureFile("shared", "fromA"));
    write("armature/b.xml", armatureFile("shared", "fromB"));
    manager->addArmatureFileInfo("armature/a.xml");
    manager->addArmatureFileInfo("armature/b.xml");
    ArmatureData* shared = manager->getArmatureData("shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared->getBoneData("fromB"), nullptr);

    // Removal works from the names listed for the path, whichever file registered the current
    // record, so A's list still takes "shared" away.
    manager->removeArmatureFileInfo("armature/a.xml");
    EXPECT_EQ(manager->getArmatureData("shared"), nullptr);  // B's record went with A
    // B's list names a record that is already gone, and removing it must cope with that.
    manager->removeArmatureFileInfo("armature/b.xml");
    EXPECT_EQ(manager->getArmatureData("shared"), nullptr);
}

TEST_F(ArmatureRegistry, LoadsAPathOnceAndAgainAfterItsRemoval) {
    const std::string path = "armature/hero.xml";
    manager->addArmatureFileInfo(path);
    // The lists below hold each name once, so the repeated call added nothing to them.
    manager->addArmatureFileInfo(path);
    EXPECT_TRUE(manager->isAutoLoadSpriteFile());
    const FileContents* contents = manager->getRelativeData(path);
    EXPECT_EQ(contents->armatures, std::vector<std::string>{"hero"});
    EXPECT_EQ(contents->animations, std::vector<std::string>{"hero"});
    EXPECT_EQ(contents->textures, std::vector<std::string>{"arm.png"});

    ArmatureData* kept = manager->getArmatureData("hero");
    ASSERT_NE(kept, nullptr);
    kept->retain();  // as an armature built from it would
    manager->removeArmatureFileInfo(path);
    EXPECT_EQ(manager->getArmatureData("hero"), nullptr);
    EXPECT_EQ(manager->getAnimationData("hero"), nullptr);
    EXPECT_EQ(manager->getTextureData("arm.png"), nullptr);
    // The one reference left is the test's own: the registry gave up its share on removal, and
    // `kept` may be read only until the release below.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(kept->getBoneData("arm")->parentName, "body");
    kept->release();

    manager->addArmatureFileInfo(path);
    EXPECT_NE(manager->getArmatureData("hero"), nullptr);
    // One entry again: the removal emptied the path's list, so the reload did not append to an old
    // one.
    EXPECT_EQ(manager->getRelativeData(path)->armatures, std::vector<std::string>{"hero"});
}

class ArmatureRegistrySheets : public lumo2d::testing::SpriteSheetFixture {
protected:
    // This fixture does not derive from ArmatureFixture, so it drops the registry itself, before
    // the base class takes down its own state.
    void TearDown() override {
        testing::dropArmatureData();
        SpriteSheetFixture::TearDown();
    }
};

TEST_F(ArmatureRegistrySheets, RemovingAFileDropsTheFramesOfEachOfItsSheets) {
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    // The last argument is the file the sheet is charged to. hero.json is never written or loaded
    // here; this association alone ties both sheets to it.
    manager->addSpriteFrameFromFile("sprites/sheet-0.plist", "sprites/sheet.png", "hero.json");
    manager->addSpriteFrameFromFile("sprites/ui/icons.plist", "sprites/ui/icons.png", "hero.json");
    lumo2d::SpriteFrameCache* frames = lumo2d::SpriteFrameCache::getInstance();
    ASSERT_NE(frames->getSpriteFrameByName("cell1.png"), nullptr);
    ASSERT_NE(frames->getSpriteFrameByName("icon.png"), nullptr);

    manager->removeArmatureFileInfo("hero.json");
    EXPECT_EQ(frames->getSpriteFrameByName("cell1.png"), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("icon.png"), nullptr);
    // The path still answers with contents after the removal, but its sheet list is empty.
    EXPECT_TRUE(manager->getRelativeData("hero.json")->plistFiles.empty());
}

}  // namespace
}  // namespace lumostudio
