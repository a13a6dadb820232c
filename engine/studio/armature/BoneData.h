#pragma once
// The rest pose of one bone, its parent's name (empty for a root bone) and its displays in order.

#include "engine/base/Vector.h"
#include "engine/studio/armature/BaseData.h"
#include "engine/studio/armature/DisplayData.h"

#include <string>

namespace lumostudio {

class BoneData : public BaseData {
public:
    BoneData() = default;
    ~BoneData() override = default;

    virtual bool init() { return true; }
    void addDisplayData(DisplayData* displayData) { displays.pushBack(displayData); }

    std::string name;
    std::string parentName;
    lumo2d::Vector<DisplayData*> displays;
};

}  // namespace lumostudio
