#pragma once
// Steps the actions of every node once per frame. No actions exist yet: the manager keeps nothing
// and every call is accepted and does nothing.

#include "engine/base/Ref.h"

namespace lumo2d {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override = default;

    void addAction(Action*, Node*, bool) {}
    void removeAction(Action*) {}
    void update(float) {}
    void removeAllActionsFromTarget(Node*) {}
    void pauseTarget(Node*) {}
    void resumeTarget(Node*) {}
};

}  // namespace lumo2d
