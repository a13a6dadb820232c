#pragma once
// Drives the director's frame loop: a repeating run-loop timer on the main thread fires every
// interval-th refresh of a 60 Hz display, makes the GL view's context current and runs one
// iteration of the main loop. One shared caller per process; tick() runs one callback by hand.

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

    int interval() const { return m_interval; }
    void setInterval(int interval) { m_interval = interval; }
    bool isRunning() const { return m_displayLink != nullptr; }

private:
    LMDirectorCaller() = default;

    std::shared_ptr<plat::Timer> m_displayLink;
    int m_interval = 1;
};

}  // namespace lumo2d
