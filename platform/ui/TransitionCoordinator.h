#pragma once
// Handed to viewWillTransitionToSize: blocks to run alongside the size change (at its start) and
// completions to run when it ends.

#include <functional>
#include <vector>

namespace plat::ui {

class TransitionCoordinator {
public:
    using Block = std::function<void()>;

    explicit TransitionCoordinator(double transitionDuration) : m_duration(transitionDuration) {}

    double transitionDuration() const { return m_duration; }
    void animateAlongsideTransition(Block animation, Block completion = {}) {
        if (animation) {
            m_animations.push_back(std::move(animation));
        }
        if (completion) {
            m_completions.push_back(std::move(completion));
        }
    }

    // For whoever runs the transition.
    void runAnimations() { runAll(m_animations); }
    void runCompletions() { runAll(m_completions); }

private:
    static void runAll(std::vector<Block>& blocks) {
        auto taken = std::move(blocks);
        blocks.clear();
        for (auto& block : taken) {
            block();
        }
    }

    double m_duration;
    std::vector<Block> m_animations;
    std::vector<Block> m_completions;
};

}  // namespace plat::ui
