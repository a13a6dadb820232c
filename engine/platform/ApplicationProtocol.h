#pragma once
// What the game's application supplies: its launch and life-cycle hooks. Destroying the
// application tears down the script-engine manager and then the autorelease pools.

namespace lumo2d {

class ApplicationProtocol {
public:
    virtual ~ApplicationProtocol();
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(double interval) = 0;
};

}  // namespace lumo2d
