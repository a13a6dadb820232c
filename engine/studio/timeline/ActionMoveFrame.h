#pragma once
// A key frame that moves its widget to a position.

#include "engine/base/Vec2.h"
#include "engine/studio/timeline/ActionFrame.h"

namespace lumostudio {

class ActionMoveFrame : public ActionFrame {
public:
    ActionMoveFrame() { m_frameType = kMove; }

    void setPosition(const lumo2d::Vec2& position) { m_position = position; }
    lumo2d::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;

private:
    lumo2d::Vec2 m_position;
};

}  // namespace lumostudio
