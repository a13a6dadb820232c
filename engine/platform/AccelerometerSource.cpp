/*
 * Makes accelerometer sources through one replaceable factory. When no factory is set, or the one
 * set returns null, make() falls back to a source whose methods do nothing, so callers need no
 * null check.
 */
#include "engine/platform/AccelerometerSource.h"

#include <utility>

namespace lumo2d {

namespace {

class NoAccelerometer final : public AccelerometerSource {
public:
    void startAccelerometerUpdates(plat::DispatchQueue, Handler) override {}
    void stopAccelerometerUpdates() override {}
    void setAccelerometerUpdateInterval(double) override {}
};

// The function-local static is built on first use, so it is ready even for a call made during
// static initialisation.
std::function<std::shared_ptr<AccelerometerSource>()>& factory() {
    static std::function<std::shared_ptr<AccelerometerSource>()> made;
    return made;
}

}  // namespace

void AccelerometerSource::setFactoryForTesting(std::function<std::shared_ptr<AccelerometerSource>()> made) {
    factory() = std::move(made);
}

std::shared_ptr<AccelerometerSource> AccelerometerSource::make() {
    if (factory()) {
        if (auto source = factory()()) {
            return source;
        }
    }
    return std::make_shared<NoAccelerometer>();
}

}  // namespace lumo2d
