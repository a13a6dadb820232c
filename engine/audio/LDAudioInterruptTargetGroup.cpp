/*
 * Keeps one mute flag and one enabled flag and hands each change to a list of shared members. The
 * group is itself an interruptible target, so it can join another group and pass that group's
 * changes further down.
 */
#include "engine/audio/LDAudioInterruptTargetGroup.h"

#include <algorithm>

std::shared_ptr<LDAudioInterruptTargetGroup> LDAudioInterruptTargetGroup::create() {
    return std::shared_ptr<LDAudioInterruptTargetGroup>(new LDAudioInterruptTargetGroup());
}

LDAudioInterruptTargetGroup::LDAudioInterruptTargetGroup() {
    m_children.reserve(32);
}

// A null target is ignored. Duplicates are not checked for: a target added twice gets each change
// twice.
void LDAudioInterruptTargetGroup::addAudioInterruptTarget(
    std::shared_ptr<LDAudioInterruptProtocol> interruptibleTarget) {
    if (!interruptibleTarget) {
        return;
    }
    interruptibleTarget->setMute(m_mute);
    interruptibleTarget->setEnabled(m_enabled);
    m_children.push_back(std::move(interruptibleTarget));
}

void LDAudioInterruptTargetGroup::removeAudioInterruptTarget(
    const std::shared_ptr<LDAudioInterruptProtocol>& interruptibleTarget) {
    // Matches by pointer and erases the first match only, so a target added twice stays in once.
    // The removed target keeps the state it was last given.
    auto found = std::find(m_children.begin(), m_children.end(), interruptibleTarget);
    if (found != m_children.end()) {
        m_children.erase(found);
    }
}

void LDAudioInterruptTargetGroup::setMute(bool newMuteValue) {
    if (newMuteValue == m_mute) {
        return;
    }
    m_mute = newMuteValue;
    for (const auto& child : m_children) {
        child->setMute(newMuteValue);
    }
}

void LDAudioInterruptTargetGroup::setEnabled(bool enabledValue) {
    if (enabledValue == m_enabled) {
        return;
    }
    m_enabled = enabledValue;
    for (const auto& child : m_children) {
        child->setEnabled(enabledValue);
    }
}
