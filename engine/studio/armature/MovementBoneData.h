#pragma once
// The track of one bone in one movement: its key frames in order, the track's length in frames,
// and the delay (a fraction of the movement) and scale its tween applies.

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/studio/armature/FrameData.h"

#include <string>

namespace lumostudio {

class MovementBoneData : public lumo2d::Ref {
public:
    MovementBoneData() = default;
    ~MovementBoneData() override = default;

    virtual bool init() { return true; }
    void addFrameData(FrameData* frameData) { frames.pushBack(frameData); }
    // Unchecked: the index must be below frames.size().
    FrameData* getFrameData(int index) const { return frames[static_cast<size_t>(index)]; }

    float delay = 0.0f;
    float scale = 1.0f;
    float duration = 0.0f;
    std::string name;  // the bone's
    lumo2d::Vector<FrameData*> frames;
};

}  // namespace lumostudio
