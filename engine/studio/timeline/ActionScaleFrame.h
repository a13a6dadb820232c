#pragma once
// A key frame that scales its widget; an unset frame scales to (1, 1).

#include "engine/studio/timeline/ActionFrame.h"

namespace lumostudio {

class ActionScaleFrame : public ActionFrame {
public:
    ActionScaleFrame() { m_frameType = kScale; }

    void setScaleX(float scaleX) { m_scaleX = scaleX; }
    void setScaleY(float scaleY) { m_scaleY = scaleY; }
    lumo2d::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
};

}  // namespace lumostudio
