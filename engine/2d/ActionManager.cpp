/*
 * Keeps a hash table from node to running actions and steps them entry by entry. addAction makes
 * an entry for a node's first action, and the entry goes when its list becomes empty. Since a step
 * may call back into these methods, update records the entry and action it is on; removals check
 * that record and put off the freeing, with an extra retain for the action and a flag for the
 * entry.
 */
#include "engine/2d/ActionManager.h"

#include "engine/2d/Action.h"
#include "engine/2d/Node.h"
#include "engine/base/Log.h"
#include "engine/base/RefArray.h"

#include <uthash.h>
#include <cstdlib>

namespace lumo2d {

// Zero-filled (calloc) entry of the table, keyed by the target pointer.
struct ActionManagerElement {
    RefArray* actions;
    Node* target;     // retained
    // Moved back by removals at or before it, so that the loop in update skips no action.
    int actionIndex;  // of the action being stepped
    Action* currentAction;
    bool currentActionSalvaged;  // removed during its own step; kept by an extra retain
    bool paused;
    UT_hash_handle hh;
};

namespace {

Action* actionAt(const ActionManagerElement* element, int64_t index) {
    return static_cast<Action*>(element->actions->items[index]);
}

}  // namespace

ActionManager::~ActionManager() {
    ActionManagerElement* element = nullptr;
    ActionManagerElement* next = nullptr;
    // HASH_ITER reads the next entry before running the body, which is needed because the body
    // frees the current one.
    HASH_ITER(hh, m_targets, element, next) {
        removeAllActionsFromTarget(element->target);
    }
}

ActionManagerElement* ActionManager::findElement(Node* target) const {
    ActionManagerElement* element = nullptr;
    HASH_FIND_PTR(m_targets, &target, element);
    return element;
}

void ActionManager::deleteHashElement(ActionManagerElement* element) {
    refArrayFree(&element->actions);
    // The entry leaves the table before the node is released, so code run by the node's
    // destruction cannot find it.
    HASH_DEL(m_targets, element);
    element->target->release();
    std::free(element);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (action == nullptr || target == nullptr) {
        log("ActionManager::addAction: the %s is null", action == nullptr ? "action" : "target");
        return;
    }
    ActionManagerElement* element = findElement(target);
    if (element == nullptr) {
        // Zeroed memory is relied on: the null list is created below, and no action counts as
        // current.
        element = static_cast<ActionManagerElement*>(std::calloc(1, sizeof(ActionManagerElement)));
        if (element == nullptr) {
            std::exit(-1);
        }
        element->paused = paused;
        target->retain();
        element->target = target;
        // The macro hashes the target field of the element, so that field must be set before this
        // call.
        HASH_ADD_PTR(m_targets, target, element);
    }
    if (element->actions == nullptr) {
        element->actions = refArrayNew(4);
    } else if (element->actions->count == element->actions->capacity) {
        refArrayDoubleCapacity(element->actions);
    }
    // Appended before it is started, so an action is already in the list when its start code runs.
    refArrayAppend(element->actions, action);
    action->startWithTarget(target);
}

void ActionManager::removeActionAtIndex(int64_t index, ActionManagerElement* element) {
    Action* action = actionAt(element, index);
    // The action is in the middle of its step, and dropping the list's reference could destroy it.
    // The flag limits this to one extra retain, which update releases after the step.
    if (action == element->currentAction && !element->currentActionSalvaged) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    refArrayRemoveAt(element->actions, index, true);
    // Keeps update's loop in place. If index 2 is being stepped and index 0 is removed, the index
    // becomes 1; the loop's increment then gives 2, where the action formerly at 3 now sits.
    if (element->actionIndex >= index) {
        element->actionIndex--;
    }
    if (element->actions->count == 0) {
        // The entry that update is working on is only marked, since update still reads its list
        // and its link to the next entry.
        if (m_currentTarget == element) {
            m_currentTargetSalvaged = true;
        } else {
            deleteHashElement(element);
        }
    }
}

void ActionManager::removeAction(Action* action) {
    if (action == nullptr) {
        return;
    }
    // Looked up by the original target because stop clears the current one, and update stops a
    // finished action before removing it.
    ActionManagerElement* element = findElement(action->getOriginalTarget());
    if (element == nullptr || element->actions == nullptr) {
        return;
    }
    const int64_t index = refArrayIndexOf(element->actions, action);
    if (index != -1) {
        removeActionAtIndex(index, element);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (target == nullptr) {
        return;
    }
    ActionManagerElement* element = findElement(target);
    if (element == nullptr) {
        return;
    }
    // Clearing the list would drop the action being stepped as well, so it gets the same extra
    // retain as in removeActionAtIndex.
    if (element->actions != nullptr && refArrayContains(element->actions, element->currentAction) &&
        !element->currentActionSalvaged) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    if (element->actions != nullptr) {
        refArrayRemoveAll(element->actions);
    }
    if (m_currentTarget == element) {
        m_currentTargetSalvaged = true;
    } else {
        deleteHashElement(element);
    }
}

void ActionManager::pauseTarget(Node* target) {
    if (ActionManagerElement* element = findElement(target)) {
        element->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (ActionManagerElement* element = findElement(target)) {
        element->paused = false;
    }
}

void ActionManager::update(float dt) {
    for (ActionManagerElement* element = m_targets; element != nullptr;) {
        m_currentTarget = element;
        m_currentTargetSalvaged = false;
        if (!element->paused) {
            // The count is read again on every turn, so an action that a step appends to this node
            // can still be stepped in the same frame.
            for (element->actionIndex = 0; element->actionIndex < element->actions->count; element->actionIndex++) {
                element->currentAction = actionAt(element, element->actionIndex);
                if (element->currentAction == nullptr) {
                    continue;
                }
                element->currentActionSalvaged = false;
                element->currentAction->step(dt);
                // Removed during its own step: this release balances the extra retain and may
                // destroy the action, so isDone is not asked.
                if (element->currentActionSalvaged) {
                    element->currentAction->release();
                } else if (element->currentAction->isDone()) {
                    element->currentAction->stop();
                    Action* action = element->currentAction;
                    // Cleared before the removal; otherwise removeActionAtIndex would take the
                    // action for one still being stepped and retain it, with no release to follow.
                    element->currentAction = nullptr;
                    removeAction(action);
                }
                element->currentAction = nullptr;
            }
        }
        // Read after the steps, which may have added or deleted other entries, and before the
        // deletion below, which frees this one.
        auto* next = static_cast<ActionManagerElement*>(element->hh.next);
        // The flag alone is not enough: a step may empty the list and then add a new action, in
        // which case the entry must stay.
        if (m_currentTargetSalvaged && element->actions->count == 0) {
            deleteHashElement(element);
        }
        element = next;
    }
    m_currentTarget = nullptr;
}

}  // namespace lumo2d
