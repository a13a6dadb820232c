#pragma once
// Where accelerometer samples come from. A source delivers each sample, as x, y and z in g with
// its time stamp, by running the handler on the queue it was started with, until it is stopped.
// The machine has no accelerometer: the default source delivers nothing; tests install their own.

#include "platform/core/DispatchQueue.h"

#include <functional>
#include <memory>

namespace lumo2d {

struct AccelerometerSample {
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;
};

class AccelerometerSource {
public:
    using Handler = std::function<void(const AccelerometerSample&)>;

    virtual ~AccelerometerSource() = default;
    virtual void startAccelerometerUpdates(plat::DispatchQueue queue, Handler handler) = 0;
    virtual void stopAccelerometerUpdates() = 0;
    // Seconds between samples.
    virtual void setAccelerometerUpdateInterval(double interval) = 0;

    // The source of dispatchers made from now on; null gives the default source.
    static void setFactoryForTesting(std::function<std::shared_ptr<AccelerometerSource>()> factory);
    static std::shared_ptr<AccelerometerSource> make();
};

}  // namespace lumo2d
