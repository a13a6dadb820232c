#pragma once
// Holds, for every node that has actions, the list of its running actions, and steps them all once a
// frame. A node with actions is retained by its entry. Steps may add and remove actions of any node,
// their own included: an action removed during its own step lives until the step returns, and an
// entry emptied during its pass is deleted when the pass ends.

#include "engine/base/Ref.h"

#include <cstdint>

namespace lumo2d {

class Action;
class Node;
struct ActionManagerElement;

class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override;

    // A null action or target is refused with a log line; paused applies only when the target has
    // no entry yet.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);

private:
    void removeActionAtIndex(int64_t index, ActionManagerElement* element);
    void deleteHashElement(ActionManagerElement* element);
    ActionManagerElement* findElement(Node* target) const;

    ActionManagerElement* m_targets = nullptr;  // uthash table, in insertion order
    ActionManagerElement* m_currentTarget = nullptr;
    bool m_currentTargetSalvaged = false;
};

}  // namespace lumo2d
