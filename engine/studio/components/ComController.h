#pragma once
// A scene component that makes its owner node's update run every frame once it enters, and offers
// the input switches of InputDelegate to subclasses. Leaving the node does not stop the update (the
// owner's component container does when it removes them all).

#include "engine/base/Component.h"
#include "engine/studio/components/InputDelegate.h"

namespace lumostudio {

class ComController : public lumo2d::Component, public InputDelegate {
public:
    static ComController* create();

    bool init() override { return true; }
    void onEnter() override;
    void onExit() override {}
    void update(float) override {}
    bool isEnabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }

protected:
    ComController();
};

}  // namespace lumostudio
