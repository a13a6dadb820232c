#pragma once
// A named set of bones, kept in the order they were added: that order is the order in which an
// armature builds and draws them. version is the data format of the file the armature came from.

#include "engine/base/Ref.h"
#include "engine/studio/armature/BoneData.h"
#include "engine/studio/armature/OrderedRefMap.h"

#include <string>

namespace lumostudio {

class ArmatureData : public lumo2d::Ref {
public:
    ArmatureData() = default;
    ~ArmatureData() override = default;

    bool init() { return true; }
    // Replaces a bone of the same name.
    void addBoneData(BoneData* boneData) { bones.insert(boneData->name, boneData); }
    BoneData* getBoneData(const std::string& boneName) const { return bones.at(boneName); }

    std::string name;
    OrderedRefMap<BoneData*> bones;
    float version = 0.1f;
};

}  // namespace lumostudio
