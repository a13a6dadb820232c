#pragma once
// Receives accelerometer samples, turns them to match the status bar's orientation and dispatches
// them to the director's event dispatcher as acceleration events. One shared instance, made on
// first use; samples arrive on the main queue when updates were started from the main thread.

#include "engine/base/Acceleration.h"
#include "engine/platform/AccelerometerSource.h"

#include <memory>

namespace lumo2d {

class LMAccelerometerDispatcher {
public:
    static LMAccelerometerDispatcher* sharedAccelerometerDispather();
    // Ends the shared instance; the next use makes a new one with a new source.
    static void destroyInstance();

    LMAccelerometerDispatcher();
    ~LMAccelerometerDispatcher();
    LMAccelerometerDispatcher(const LMAccelerometerDispatcher&) = delete;
    LMAccelerometerDispatcher& operator=(const LMAccelerometerDispatcher&) = delete;

    void setAccelerometerEnabled(bool isEnabled);
    void setAccelerometerInterval(float interval);
    float accelerometerInterval() const { return _interval; }
    void accelerometer(const AccelerometerSample& sample);

private:
    Acceleration _acceleration;
    std::shared_ptr<AccelerometerSource> _motionManager;
    float _interval = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);  // handlers given to the source check it
};

}  // namespace lumo2d
