/*
 * Lets an entry that does not retain its widget learn, when the watch leaves the widget, that the
 * target is gone.
 */
#include "engine/studio/timeline/ActionTargetWatch.h"

#include "engine/studio/timeline/ActionNode.h"

#include <string>

namespace lumostudio {

ActionTargetWatch* ActionTargetWatch::create(ActionNode* entry) {
    auto* watch = new ActionTargetWatch(entry);
    watch->autorelease();
    return watch;
}

ActionTargetWatch::ActionTargetWatch(ActionNode* entry) : m_entry(entry) {
    setName("ActionNodeTarget#" + std::to_string(entry->m_ID));
}

void ActionTargetWatch::onExit() {
    Component::onExit();
    if (ActionNode* entry = m_entry) {
        // Cleared before the call, so another exit finds no entry to tell.
        m_entry = nullptr;
        entry->targetGone();
    }
}

}  // namespace lumostudio
