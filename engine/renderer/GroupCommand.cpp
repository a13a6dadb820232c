/*
 * Ties a command to a render queue id borrowed from the group command manager: taken in the
 * constructor, swapped in init, and given back in the destructor if a director still exists.
 */
#include "engine/renderer/GroupCommand.h"

#include "engine/base/Director.h"
#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/Renderer.h"

namespace lumo2d {

namespace {
GroupCommandManager* manager() {
    return Director::getInstance()->getRenderer()->getGroupCommandManager();
}
}  // namespace

GroupCommand::GroupCommand() {
    m_type = Type::GROUP_COMMAND;
    m_renderQueueID = manager()->getGroupID();
}

GroupCommand::~GroupCommand() {
    if (Director* director = Director::getExistingInstance()) {
        director->getRenderer()->getGroupCommandManager()->releaseGroupID(m_renderQueueID);
    }
}

void GroupCommand::init(float globalOrder) {
    m_globalOrder = globalOrder;
    GroupCommandManager* groups = manager();
    // Released first, so getGroupID finds at least this id free and creates no new queue.
    groups->releaseGroupID(m_renderQueueID);
    m_renderQueueID = groups->getGroupID();
}

}  // namespace lumo2d
