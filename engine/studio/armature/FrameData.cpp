/*
 * Copies one key frame into another: the base part from whatever node is given, the frame's own
 * values when that node is a FrameData too.
 */
#include "engine/studio/armature/FrameData.h"

#include <algorithm>
#include <cstddef>

namespace lumostudio {

void FrameData::copy(const BaseData& node) {
    BaseData::copy(node);
    const auto* frame = dynamic_cast<const FrameData*>(&node);
    if (frame == nullptr) {
        return;
    }
    duration = frame->duration;
    displayIndex = frame->displayIndex;
    tweenEasing = frame->tweenEasing;
    easingParamCount = frame->easingParamCount;
    blendFunc = frame->blendFunc;
    tweenFrame = frame->tweenFrame;

    // A negative count gives an empty list. A count of 4 with 2 stored values gives those 2 and
    // then two zeros.
    const size_t count = static_cast<size_t>(std::max(easingParamCount, 0));
    const size_t available = std::min(count, frame->easingParams.size());
    easingParams.assign(frame->easingParams.begin(),
                        frame->easingParams.begin() + static_cast<std::ptrdiff_t>(available));
    easingParams.resize(count, 0.0f);
}

}  // namespace lumostudio
