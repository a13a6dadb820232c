#pragma once
// Hands out render-queue ids to group commands: a free id when there is one, otherwise a new queue
// of the director's renderer. Ids are never forgotten.

#include "engine/base/Ref.h"

#include <unordered_map>

namespace lumo2d {

class GroupCommandManager : public Ref {
public:
    GroupCommandManager() = default;

    int getGroupID();
    void releaseGroupID(int groupID);

private:
    std::unordered_map<int, bool> m_groupMapping;  // id -> in use
};

}  // namespace lumo2d
