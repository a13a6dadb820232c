#pragma once
// The director that draws one frame per display-link tick. While its animation is stopped, ticks
// draw nothing and clear no pool.

#include "engine/base/Director.h"

namespace lumo2d {

class DisplayLinkDirector : public Director {
public:
    DisplayLinkDirector() = default;

    void setAnimationInterval(double interval) override;
    void stopAnimation() override;
    void startAnimation() override;
    // Purges (and so destroys) the director when end() was called; otherwise draws and clears the pool.
    void mainLoop() override;

    bool isAnimationStopped() const { return m_invalid; }

private:
    bool m_invalid = false;
};

}  // namespace lumo2d
