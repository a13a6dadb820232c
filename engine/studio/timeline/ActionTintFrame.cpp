/*
 * Builds the eased TintTo of a tint frame from the three channels of its colour.
 */
#include "engine/studio/timeline/ActionTintFrame.h"

#include "engine/2d/TintTo.h"

namespace lumostudio {

lumo2d::ActionInterval* ActionTintFrame::getAction(float duration) {
    return getEasingAction(lumo2d::TintTo::create(duration, m_color.r, m_color.g, m_color.b));
}

}  // namespace lumostudio
