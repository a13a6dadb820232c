/*
 * Builds the eased ScaleTo of a scale frame, towards its two factors.
 */
#include "engine/studio/timeline/ActionScaleFrame.h"

#include "engine/2d/ScaleTo.h"

namespace lumostudio {

lumo2d::ActionInterval* ActionScaleFrame::getAction(float duration) {
    return getEasingAction(lumo2d::ScaleTo::create(duration, m_scaleX, m_scaleY));
}

}  // namespace lumostudio
