#pragma once
// Wraps an interval action and changes its pace, not its path: it lasts as long as the inner action
// did when wrapped and hands it eased time on every update. The inner action is only started,
// updated and stopped through the ease, never stepped.

#include "engine/2d/ActionInterval.h"

namespace lumo2d {

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;

    // False for a null inner action.
    bool initWithAction(ActionInterval* action);

    ActionEase* clone() const override = 0;
    ActionEase* reverse() const override = 0;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    virtual ActionInterval* getInnerAction() { return m_inner; }

    // The parameters a clone or a reverse carries over; none here.
    void copyEaseParameters(const ActionEase&) {}

protected:
    // A new, autoreleased ease around inner, or null when it cannot be made.
    template <class T>
    static T* make(ActionInterval* inner) {
        auto* ease = new T();
        if (!ease->initWithAction(inner)) {
            ease->release();
            return nullptr;
        }
        return autoreleased(ease);
    }

    ActionInterval* m_inner = nullptr;  // retained
};

}  // namespace lumo2d
