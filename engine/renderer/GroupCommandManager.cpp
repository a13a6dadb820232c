/*
 * Lends out render queue ids, scanning for a free one before creating a queue.
 */
#include "engine/renderer/GroupCommandManager.h"

#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"

namespace lumo2d {

int GroupCommandManager::getGroupID() {
    for (auto& [id, used] : m_groupMapping) {
        if (!used) {
            used = true;
            return id;
        }
    }
    int id = Director::getInstance()->getRenderer()->createRenderQueue();
    m_groupMapping[id] = true;
    return id;
}

void GroupCommandManager::releaseGroupID(int groupID) {
    // The entry stays, marked free, so getGroupID can reuse its queue.
    m_groupMapping[groupID] = false;
}

}  // namespace lumo2d
