#pragma once
// A private bundle holding a copy of tests/data/studio/armature under "armature/", and a data
// manager and reader that start empty and are dropped at the end.

#include "engine/platform/tests/ResourceFolder.h"
#include "engine/studio/armature/ArmatureDataManager.h"
#include "engine/studio/armature/DataReaderHelper.h"

#include <cstdlib>
#include <filesystem>

namespace lumostudio::testing {

inline void copyArmatureFiles(const std::filesystem::path& resources) {
    std::filesystem::copy(std::filesystem::path(std::getenv("LUMORA_TEST_DATA")) / "studio" / "armature",
                          resources / "armature", std::filesystem::copy_options::recursive);
}

inline void dropArmatureData() {
    ArmatureDataManager::destroyInstance();
    DataReaderHelper::destroyInstance();
}

class ArmatureFixture : public lumo2d::testing::ResourceFolder {
protected:
    void SetUp() override {
        copyArmatureFiles(resources());
        manager = ArmatureDataManager::getInstance();
    }
    void TearDown() override { dropArmatureData(); }

    ArmatureDataManager* manager = nullptr;
};

}  // namespace lumostudio::testing
