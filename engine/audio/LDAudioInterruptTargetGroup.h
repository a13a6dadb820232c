#pragma once
// Passes mute and enable changes on to its members, in the order they were added. A member takes
// the group's state when it joins; a change to the state the group already has is not passed on.

#include "engine/audio/LDAudioInterruptProtocol.h"

#include <memory>
#include <vector>

class LDAudioInterruptTargetGroup : public LDAudioInterruptProtocol {
public:
    static std::shared_ptr<LDAudioInterruptTargetGroup> create();

    void addAudioInterruptTarget(std::shared_ptr<LDAudioInterruptProtocol> interruptibleTarget);
    // Removes that very member.
    void removeAudioInterruptTarget(const std::shared_ptr<LDAudioInterruptProtocol>& interruptibleTarget);

    bool mute() const override { return m_mute; }
    void setMute(bool newMuteValue) override;
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabledValue) override;

private:
    LDAudioInterruptTargetGroup();

    bool m_mute = false;
    bool m_enabled = true;
    std::vector<std::shared_ptr<LDAudioInterruptProtocol>> m_children;
};
