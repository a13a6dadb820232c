#pragma once
// One key frame of one bone in one movement: where it starts and how long it lasts (in frames), how
// the tween eases towards the next key frame, which display shows, how it blends, and the event,
// movement and sound names it raises. easingParams always holds easingParamCount values.

#include "engine/renderer/BlendFunc.h"
#include "engine/studio/armature/BaseData.h"

#include <string>
#include <vector>

namespace lumostudio {

class FrameData : public BaseData {
public:
    FrameData() = default;
    ~FrameData() override = default;

    // The transform and colour; from another key frame also its timing, easing, display and blend,
    // but never its frameIndex or names.
    void copy(const BaseData& node) override;

    int frameIndex = 0;
    int duration = 1;
    int tweenEasing = 0;  // -1 custom curve, 0 linear, 1..30 the engine's ease kinds
    int easingParamCount = 0;
    std::vector<float> easingParams;
    bool tweenFrame = true;  // false: jump to this frame without interpolation
    int displayIndex = 0;    // -1 hides the bone's display
    lumo2d::BlendFunc blendFunc = lumo2d::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    std::string eventName;
    std::string movementName;
    std::string soundName;
    std::string soundEffectName;
};

}  // namespace lumostudio
