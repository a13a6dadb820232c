/*
 * Puts a hand-fed source behind the engine's accelerometer factory and records how the engine uses
 * it. The engine starts the source with a queue and a handler, and inject() then posts samples to
 * that queue. The rig and the factory share one source, so the recorded intervals run on across
 * dispatchers.
 */
#include "tests/support/engine/ScriptedAccelerometer.h"

#include "engine/platform/LMAccelerometerDispatcher.h"

namespace support {

class ScriptedAccelerometer::Source : public lumo2d::AccelerometerSource {
public:
    void startAccelerometerUpdates(plat::DispatchQueue queue, Handler handler) override {
        m_queue = std::make_unique<plat::DispatchQueue>(queue);
        m_handler = std::move(handler);
    }
    // Only the handler is dropped. The queue stays, so startedOnMain() still answers for the last
    // start after updates have stopped.
    void stopAccelerometerUpdates() override { m_handler = nullptr; }
    void setAccelerometerUpdateInterval(double interval) override { m_intervals.push_back(interval); }

    void inject(const lumo2d::AccelerometerSample& sample) {
        // A handler is only ever set together with the queue, so this test covers both.
        if (m_handler) {
            // The handler is copied into the block, so a sample already queued is still delivered
            // if updates stop before it runs.
            m_queue->async([handler = m_handler, sample] { handler(sample); });
        }
    }
    bool isRunning() const { return m_handler != nullptr; }
    bool startedOnMain() const { return m_queue && m_queue->isMain(); }
    const std::vector<double>& intervals() const { return m_intervals; }

private:
    std::unique_ptr<plat::DispatchQueue> m_queue;
    Handler m_handler;
    std::vector<double> m_intervals;
};

ScriptedAccelerometer::ScriptedAccelerometer() : m_source(std::make_shared<Source>()) {
    lumo2d::LMAccelerometerDispatcher::destroyInstance();  // a dispatcher made earlier keeps its source
    lumo2d::AccelerometerSource::setFactoryForTesting([source = m_source] { return source; });
}

ScriptedAccelerometer::~ScriptedAccelerometer() {
    lumo2d::LMAccelerometerDispatcher::destroyInstance();
    lumo2d::AccelerometerSource::setFactoryForTesting(nullptr);
}

void ScriptedAccelerometer::inject(const lumo2d::AccelerometerSample& sample) {
    m_source->inject(sample);
}

bool ScriptedAccelerometer::isRunning() const {
    return m_source->isRunning();
}

bool ScriptedAccelerometer::startedOnMain() const {
    return m_source->startedOnMain();
}

const std::vector<double>& ScriptedAccelerometer::intervals() const {
    return m_source->intervals();
}

}  // namespace support
