#pragma once
// Handed to viewWillTransitionToSize, and what transitionCoordinator() answers while a
// presentation or dismissal is under way: blocks to run alongside the transition and completions
// to run when it ends. The animations run when the transition starts; one given after that runs
// at once, as the transition is still going. Once the transition is over nothing is taken: the
// call answers false and logs a warning, and neither block runs.

#include <functional>
#include <vector>

namespace plat::ui {

class TransitionCoordinator {
public:
    using Block = std::function<void()>;

    explicit TransitionCoordinator(double transitionDuration) : m_duration(transitionDuration) {}

    double transitionDuration() const { return m_duration; }
    // False (and nothing runs) once the transition is over.
    bool animateAlongsideTransition(Block animation, Block completion = {});

    // For whoever runs the transition: at its start, and at its end.
    void runAnimations();
    void runCompletions();

private:
    enum class Stage { Waiting, Running, Over };

    static void runAll(std::vector<Block>& blocks);

    double m_duration;
    Stage m_stage = Stage::Waiting;
    std::vector<Block> m_animations;
    std::vector<Block> m_completions;
};

}  // namespace plat::ui
