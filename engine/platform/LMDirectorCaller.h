#pragma once
// Drives the director's frame loop: a repeating run-loop timer on the main thread fires every
// interval-th refresh of a 60 Hz display, makes the GL view's context current and runs one
// iteration of the main loop. A frame that left the picture as it was (Director::setFrameStep)
// slows the timer to kRestingSeconds until a frame changes the picture again or wake() is called
// (a touch, a new size of the view). One shared caller per process; tick() runs one callback by
// hand.

#include <memory>

namespace plat {
class Timer;
}

namespace lumo2d {

class LMDirectorCaller : public std::enable_shared_from_this<LMDirectorCaller> {
public:
    static std::shared_ptr<LMDirectorCaller> sharedDirectorCaller();
    // Stops the shared caller and forgets it; the next sharedDirectorCaller makes a new one.
    static void destroy();

    void startMainLoop();
    void stopMainLoop();
    // trunc(seconds x 60) refreshes per frame, at least 1; always leaves a running link.
    void setAnimationInterval(double seconds);
    void doCaller();
    void tick() { doCaller(); }
    // Back to the full rate at once when resting.
    void wake();
    // wake() on the shared caller, if there is one.
    static void wakeShared();
    bool isResting() const { return m_resting; }

    int interval() const { return m_interval; }
    void setInterval(int interval) { m_interval = interval; }
    bool isRunning() const { return m_displayLink != nullptr; }

private:
    LMDirectorCaller() = default;
    void scheduleLink(double seconds);

    std::shared_ptr<plat::Timer> m_displayLink;
    int m_interval = 1;
    bool m_resting = false;

public:
    // How often a resting frame loop still runs the game's update: its timers and the peers it pumps.
    static constexpr double kRestingSeconds = 0.25;
};

}  // namespace lumo2d
