#pragma once
// A key frame that turns its widget to an angle in degrees. From a source rotation frame it turns
// by the plain difference of the two angles, unwrapped.

#include "engine/studio/timeline/ActionFrame.h"

namespace lumostudio {

class ActionRotationFrame : public ActionFrame {
public:
    ActionRotationFrame() { m_frameType = kRotation; }

    void setRotation(float rotation) { m_rotation = rotation; }
    float getRotation() const { return m_rotation; }
    lumo2d::ActionInterval* getAction(float duration) override;
    // The source frame must be a rotation frame or null.
    lumo2d::ActionInterval* getAction(float duration, ActionFrame* srcFrame) override;

private:
    float m_rotation = 0.0f;
};

}  // namespace lumostudio
