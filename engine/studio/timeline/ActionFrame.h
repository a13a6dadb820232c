#pragma once
// One key frame of a timeline track: a target value of one widget property at a frame index, with
// the tween type that eases towards it. Each kind builds the engine action that drives its property
// there over a given duration; the plain base builds nothing. Tween types outside -1..30 run linear.

#include "engine/2d/ActionInterval.h"
#include "engine/base/Ref.h"

#include <cstdint>
#include <vector>

namespace lumostudio {

class ActionFrame : public lumo2d::Ref {
public:
    // The frame kinds, which are also the track indexes of an entry.
    enum FrameType : int32_t { kMove = 0, kScale = 1, kRotation = 2, kTint = 3, kFade = 4, kFrameTypeCount = 5 };

    ActionFrame() = default;

    void setFrameIndex(int32_t index) { m_frameIndex = index; }
    int32_t getFrameIndex() const { return m_frameIndex; }
    void setEasingType(int32_t type) { m_easingType = type; }

    // A new autoreleased action, or null (the base logs that it has none).
    virtual lumo2d::ActionInterval* getAction(float duration);
    // The same from a source frame of the same kind, which only rotation frames use.
    virtual lumo2d::ActionInterval* getAction(float duration, ActionFrame* srcFrame);
    // Replaces the Bezier control values with a copy of the given ones.
    virtual void setEasingParameter(const std::vector<float>& parameters);
    // The action wrapped in the ease of the tween type; null for a null action.
    virtual lumo2d::ActionInterval* getEasingAction(lumo2d::ActionInterval* action);

protected:
    int32_t m_frameType = 0;
    int32_t m_frameIndex = 0;
    int32_t m_easingType = 0;
    std::vector<float> m_easingParameters;
};

}  // namespace lumostudio
