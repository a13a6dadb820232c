#pragma once
// A key frame that tints its widget; an unset frame tints to white.

#include "engine/base/Color.h"
#include "engine/studio/timeline/ActionFrame.h"

namespace lumostudio {

class ActionTintFrame : public ActionFrame {
public:
    ActionTintFrame() { m_frameType = kTint; }

    void setColor(const lumo2d::Color3B& color) { m_color = color; }
    lumo2d::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    lumo2d::Color3B m_color{255, 255, 255};
};

}  // namespace lumostudio
