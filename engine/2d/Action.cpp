/*
 * Formats an action's tag as text and records the node it starts on as both original and current
 * target.
 */
#include "engine/2d/Action.h"

#include "engine/base/StringUtils.h"

namespace lumo2d {

std::string Action::description() const {
    return formatString("<Action | Tag = %d", m_tag);
}

void Action::startWithTarget(Node* target) {
    m_originalTarget = target;
    m_target = target;
}

}  // namespace lumo2d
