#pragma once
// One way of drawing a bone: a sprite frame (type 0, with the skin's own transform), a nested
// armature (type 1) or a particle system (type 2, displayName is its plist). A plain record is type 3.

#include "engine/base/Ref.h"
#include "engine/studio/armature/BaseData.h"

#include <string>

namespace lumostudio {

class DisplayData : public lumo2d::Ref {
public:
    DisplayData() = default;
    ~DisplayData() override = default;

    // The name and the type.
    virtual void copy(const DisplayData& displayData);

    int displayType = 3;
    std::string displayName;
};

class SpriteDisplayData : public DisplayData {
public:
    SpriteDisplayData() { displayType = 0; }

    // Also the skin's transform when the source shows a sprite too.
    void copy(const DisplayData& displayData) override;

    BaseData skinData;
};

class ArmatureDisplayData : public DisplayData {
public:
    ArmatureDisplayData() { displayType = 1; }
};

class ParticleDisplayData : public DisplayData {
public:
    ParticleDisplayData() { displayType = 2; }
};

}  // namespace lumostudio
