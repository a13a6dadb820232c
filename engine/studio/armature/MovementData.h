#pragma once
// One movement (an animation clip): its length, speed, blending in from the previous movement,
// looping and easing, and one track per bone in the order they were added.

#include "engine/base/Ref.h"
#include "engine/studio/armature/MovementBoneData.h"
#include "engine/studio/armature/OrderedRefMap.h"

#include <string>

namespace lumostudio {

class MovementData : public lumo2d::Ref {
public:
    MovementData() = default;
    ~MovementData() override = default;

    // Replaces a track of the same bone.
    void addMovementBoneData(MovementBoneData* movBoneData) { boneTracks.insert(movBoneData->name, movBoneData); }
    MovementBoneData* getMovementBoneData(const std::string& boneName) const { return boneTracks.at(boneName); }

    std::string name;
    int duration = 0;
    float scale = 1.0f;
    int durationTo = 0;
    int durationTween = 0;  // 0: duration
    bool loop = true;
    int tweenEasing = 0;
    OrderedRefMap<MovementBoneData*> boneTracks;
};

}  // namespace lumostudio
