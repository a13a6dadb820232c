/*
 * Builds the eased turn of a rotation frame, absolute with RotateTo when it stands alone and
 * relative with RotateBy when it follows another rotation frame.
 */
#include "engine/studio/timeline/ActionRotationFrame.h"

#include "engine/2d/RotateBy.h"
#include "engine/2d/RotateTo.h"

namespace lumostudio {

lumo2d::ActionInterval* ActionRotationFrame::getAction(float duration) {
    return getEasingAction(lumo2d::RotateTo::create(duration, m_rotation));
}

lumo2d::ActionInterval* ActionRotationFrame::getAction(float duration, ActionFrame* srcFrame) {
    auto* source = dynamic_cast<ActionRotationFrame*>(srcFrame);
    // The cast also yields null for a null source, which then gets the absolute turn.
    if (source == nullptr) {
        return getAction(duration);
    }
    return getEasingAction(lumo2d::RotateBy::create(duration, m_rotation - source->m_rotation));
}

}  // namespace lumostudio
