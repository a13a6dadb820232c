/*
 * Registers a handler with the accelerometer source and turns the samples it delivers into engine
 * events. A sample is copied into one reused acceleration, its x and y are remapped in place for
 * the current orientation, and the result goes to the director's dispatcher. The shared pointer is
 * set on first use and cleared by the destructor, so asking again after a destroy yields a fresh
 * instance.
 */
#include "engine/platform/LMAccelerometerDispatcher.h"

#include "engine/base/Director.h"
#include "engine/base/EventAcceleration.h"
#include "engine/base/EventDispatcher.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Log.h"

#include <string>

namespace lumo2d {

namespace {

LMAccelerometerDispatcher* s_shared = nullptr;

}  // namespace

LMAccelerometerDispatcher* LMAccelerometerDispatcher::sharedAccelerometerDispather() {
    if (s_shared == nullptr) {
        s_shared = new LMAccelerometerDispatcher();
    }
    return s_shared;
}

void LMAccelerometerDispatcher::destroyInstance() {
    delete s_shared;
}

LMAccelerometerDispatcher::LMAccelerometerDispatcher() : _motionManager(AccelerometerSource::make()) {}

LMAccelerometerDispatcher::~LMAccelerometerDispatcher() {
    _motionManager->stopAccelerometerUpdates();
    // Only the shared instance clears the pointer; one constructed separately leaves it alone.
    // Without this, the next request would return a deleted object.
    if (s_shared == this) {
        s_shared = nullptr;
    }
}

void LMAccelerometerDispatcher::setAccelerometerEnabled(bool isEnabled) {
    if (!isEnabled) {
        _motionManager->stopAccelerometerUpdates();
        return;
    }
    // The handler holds the flag weakly and the flag dies with this object, so a sample delivered
    // after destruction is dropped before this object is touched.
    std::weak_ptr<bool> alive = _alive;
    _motionManager->startAccelerometerUpdates(plat::DispatchQueue::main(),
                                              [this, alive](const AccelerometerSample& sample) {
                                                  if (alive.lock()) {
                                                      accelerometer(sample);
                                                  }
                                              });
}

void LMAccelerometerDispatcher::setAccelerometerInterval(float interval) {
    _interval = interval;
    _motionManager->setAccelerometerUpdateInterval(interval);
}

void LMAccelerometerDispatcher::accelerometer(const AccelerometerSample& sample) {
    _acceleration.x = sample.x;
    _acceleration.y = sample.y;
    _acceleration.z = sample.z;
    _acceleration.timestamp = sample.timestamp;
    // Copies are needed because the rotating cases overwrite x before computing y. In orientation
    // 3 a sample of (0.5, -0.8) becomes (0.8, 0.5); in orientation 4 it becomes (-0.8, -0.5).
    const double x0 = _acceleration.x;
    const double y0 = _acceleration.y;
    switch (plat::DeviceInfo::shared().statusBarOrientation()) {
        case 1:  // portrait
            break;
        case 2:  // portrait upside down
            _acceleration.x = -y0;
            _acceleration.y = -x0;
            break;
        case 3:  // landscape right
            _acceleration.x = -y0;
            _acceleration.y = x0;
            break;
        case 4:  // landscape left
            _acceleration.x = y0;
            _acceleration.y = -x0;
            break;
        default:
            // An unknown orientation is only logged; the sample still goes out unrotated.
            plat::log(std::string("unknow orientation (") + __FILE__ + ":" + std::to_string(__LINE__) + ")");
            break;
    }
    EventAcceleration event(_acceleration);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace lumo2d
