#pragma once
// Rides on the widget an entry drives, as one of its components, so that the entry hears when the
// widget goes: a widget takes its components off when it is destroyed, and the watch then unbinds
// its entry (as it does when anyone takes it off). The entry forgets the watch first when it goes
// before the widget.

#include "engine/base/Component.h"

namespace lumostudio {

class ActionNode;

class ActionTargetWatch : public lumo2d::Component {
public:
    // Autoreleased, named after its entry so that several entries can watch one widget.
    static ActionTargetWatch* create(ActionNode* entry);
    void onExit() override;

    void forgetEntry() { m_entry = nullptr; }

private:
    explicit ActionTargetWatch(ActionNode* entry);

    ActionNode* m_entry;  // not retained; cleared by the entry when it goes first
};

}  // namespace lumostudio
