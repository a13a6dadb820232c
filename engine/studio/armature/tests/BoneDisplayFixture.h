#pragma once
// The runtime armatures plus sheet.xml with its sprite sheet (chain.plist: "root.png", "mid.png",
// "tip.png") and the particle fixtures under "particles/". armatureShowing() registers a one-bone
// armature whose bone has the given display records and makes it.

#include "engine/base/Configuration.h"
#include "engine/studio/armature/ArmatureData.h"
#include "engine/studio/armature/BoneData.h"
#include "engine/studio/armature/DisplayData.h"
#include "engine/studio/armature/tests/ArmatureRuntimeFixture.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumostudio::testing {

class BoneDisplayFixture : public ArmatureRuntimeFixture {
protected:
    static constexpr const char* kSheetFile = "armature/sheet.xml";

    void SetUp() override {
        ArmatureRuntimeFixture::SetUp();
        gl.setInteger(GL_MAX_TEXTURE_SIZE, 1024);  // the sheet's texture must fit
        lumo2d::Configuration::getInstance()->gatherGPUInfo();
        std::filesystem::copy(std::filesystem::path(std::getenv("LUMORA_TEST_DATA")) / "particles",
                              resources() / "particles", std::filesystem::copy_options::recursive);
        manager->addArmatureFileInfo(kSheetFile);
        manager->addSpriteFrameFromFile("armature/chain.plist", "armature/chain.png", kSheetFile);
    }

    template <class Record>
    static DisplayData* display(const std::string& name) {
        auto* record = new Record();
        record->displayName = name;
        record->autorelease();
        return record;
    }

    // The bone is named "bone"; shape may change its record before the armature is made.
    Armature* armatureShowing(const std::string& name, const std::vector<DisplayData*>& displays, float version = 0.1f,
                              const std::function<void(BoneData&)>& shape = nullptr) {
        auto* armatureData = new ArmatureData();
        armatureData->init();
        armatureData->name = name;
        armatureData->version = version;
        auto* boneData = new BoneData();
        boneData->init();
        boneData->name = "bone";
        for (DisplayData* record : displays) {
            boneData->addDisplayData(record);
        }
        if (shape) {
            shape(*boneData);
        }
        armatureData->addBoneData(boneData);
        boneData->release();
        manager->addArmatureData(name, armatureData);
        armatureData->release();
        return Armature::create(name);
    }
};

}  // namespace lumostudio::testing
