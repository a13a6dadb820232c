#pragma once
// A key frame that fades its widget. The opacity is kept as given; the action fades to its low
// eight bits, so 300 fades to 44 and -1 to 255.

#include "engine/studio/timeline/ActionFrame.h"

namespace lumostudio {

class ActionFadeFrame : public ActionFrame {
public:
    ActionFadeFrame() { m_frameType = kFade; }

    void setOpacity(int32_t opacity) { m_opacity = static_cast<float>(opacity); }
    lumo2d::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    float m_opacity = 255.0f;
};

}  // namespace lumostudio
