/*
 * Builds the eased fade of a key frame.
 */
#include "engine/studio/timeline/ActionFadeFrame.h"

#include "engine/2d/FadeTo.h"

namespace lumostudio {

lumo2d::ActionInterval* ActionFadeFrame::getAction(float duration) {
    // Goes through int32_t because converting an out-of-range float straight to uint8_t is
    // undefined.
    const auto opacity = static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(m_opacity)) & 0xFFu);
    return getEasingAction(lumo2d::FadeTo::create(duration, opacity));
}

}  // namespace lumostudio
