/*
 * Builds the move to the stored position, eased by the frame's tween type.
 */
#include "engine/studio/timeline/ActionMoveFrame.h"

#include "engine/2d/MoveTo.h"

namespace lumostudio {

lumo2d::ActionInterval* ActionMoveFrame::getAction(float duration) {
    return getEasingAction(lumo2d::MoveTo::create(duration, m_position));
}

}  // namespace lumostudio
