#pragma once
// The base of every action: something that changes a node over time. The action manager starts it on
// a target, steps it once a frame and stops it when it is done; stop clears the target and keeps
// the node it was started on.

#include "engine/2d/Clonable.h"
#include "engine/base/Ref.h"

#include <string>

namespace lumo2d {

class Node;

class Action : public Ref, public Clonable {
public:
    static constexpr int INVALID_TAG = -1;

    virtual std::string description() const;
    Action* clone() const override = 0;
    virtual Action* reverse() const = 0;  // null where there is no opposite
    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    virtual void stop() { m_target = nullptr; }
    virtual void step(float) {}
    virtual void update(float) {}

    Node* getTarget() const { return m_target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;

    Node* m_originalTarget = nullptr;  // not retained
    Node* m_target = nullptr;          // not retained; null once stopped
    int m_tag = INVALID_TAG;
};

// Hands the new action's first reference to the autorelease pool.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

}  // namespace lumo2d
