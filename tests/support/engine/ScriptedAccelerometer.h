#pragma once
// An accelerometer the test plays: while it lives, every accelerometer dispatcher made takes it as
// its source. Injected samples run the handler on the queue updates were started with (advance the
// clock to deliver them), and only while updates run. When it goes, the shared dispatcher ends
// and the default source comes back.

#include "engine/platform/AccelerometerSource.h"

#include <memory>
#include <vector>

namespace support {

class ScriptedAccelerometer {
public:
    ScriptedAccelerometer();
    ~ScriptedAccelerometer();
    ScriptedAccelerometer(const ScriptedAccelerometer&) = delete;
    ScriptedAccelerometer& operator=(const ScriptedAccelerometer&) = delete;

    void inject(const lumo2d::AccelerometerSample& sample);
    bool isRunning() const;
    bool startedOnMain() const;
    // Every update interval the source was given, in order.
    const std::vector<double>& intervals() const;

private:
    class Source;
    std::shared_ptr<Source> m_source;
};

}  // namespace support
