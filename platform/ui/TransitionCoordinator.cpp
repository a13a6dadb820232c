/*
 * Holds the blocks of one transition, whose stage, set by runAnimations and then runCompletions,
 * decides whether a new animation is queued, run at once or refused together with its completion.
 */
#include "platform/ui/TransitionCoordinator.h"

#include "platform/foundation/Log.h"

namespace plat::ui {

bool TransitionCoordinator::animateAlongsideTransition(Block animation, Block completion) {
    if (m_stage == Stage::Over) {
        logDebug("Warning: animateAlongsideTransition called on a transition that is over; its blocks will not run");
        return false;
    }
    if (completion) {
        m_completions.push_back(std::move(completion));
    }
    if (animation) {
        if (m_stage == Stage::Running) {
            animation();
        } else {
            m_animations.push_back(std::move(animation));
        }
    }
    return true;
}

void TransitionCoordinator::runAnimations() {
    m_stage = Stage::Running;
    runAll(m_animations);
}

void TransitionCoordinator::runCompletions() {
    // Completions given by a completion still run, after the others.
    runAll(m_completions);
    // Set only once the list is drained; any earlier, a completion that adds another would be
    // refused.
    m_stage = Stage::Over;
}

void TransitionCoordinator::runAll(std::vector<Block>& blocks) {
    while (!blocks.empty()) {
        // Moved out first, since a block may add to the same vector while it runs.
        auto taken = std::move(blocks);
        blocks.clear();
        for (auto& block : taken) {
            block();
        }
    }
}

}  // namespace plat::ui
