#pragma once
// One sub-image of a sprite sheet as the editor saw it: the sprite-frame name, its pivot as
// fractions of its size (y measured upwards) and its collision contours.

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/studio/armature/ContourData.h"

#include <string>

namespace lumostudio {

class TextureData : public lumo2d::Ref {
public:
    TextureData() = default;
    ~TextureData() override = default;

    virtual bool init() { return true; }
    void addContourData(ContourData* contourData) { contours.pushBack(contourData); }

    float height = 0.0f;
    float width = 0.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::string name;
    lumo2d::Vector<ContourData*> contours;
};

}  // namespace lumostudio
