#pragma once
// Stands for a render queue of its own, run in place at the command's position. The command holds
// a queue id from construction to destruction and trades it for a free one at every init.

#include "engine/renderer/RenderCommand.h"

namespace lumo2d {

class GroupCommand : public RenderCommand {
public:
    GroupCommand();
    ~GroupCommand() override;
    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    void init(float globalOrder);
    int getRenderQueueID() const { return m_renderQueueID; }

private:
    int m_renderQueueID;
};

}  // namespace lumo2d
