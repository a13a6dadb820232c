#pragma once
// An interval action that writes its starts, updates and stops into a log, and can run a hook after
// each step. Its reverse and clone are probes of the same name and duration.

#include "engine/2d/ActionInterval.h"
#include "engine/2d/tests/NodeFixture.h"
#include "engine/base/StringUtils.h"

#include <functional>
#include <string>

namespace lumo2d::testing {

class ProbeAction : public ActionInterval {
public:
    static ProbeAction* create(float duration, CallLog* log, const std::string& name) {
        auto* probe = new ProbeAction(log, name);
        probe->initWithDuration(duration);
        return autoreleased(probe);
    }

    ProbeAction* clone() const override { return create(m_duration, m_log, m_name); }
    ProbeAction* reverse() const override { return create(m_duration, m_log, m_name + "'"); }
    void startWithTarget(Node* target) override {
        m_log->push_back(m_name + ".start");
        ActionInterval::startWithTarget(target);
    }
    void stop() override {
        m_log->push_back(m_name + ".stop");
        ActionInterval::stop();
    }
    void update(float t) override { m_log->push_back(m_name + formatString(".update %g", t)); }
    void step(float dt) override {
        ActionInterval::step(dt);
        if (onStep) {
            onStep();
            m_log->push_back(m_name + ".stepped");  // touches the probe after the hook
        }
    }

    std::function<void()> onStep;

private:
    ProbeAction(CallLog* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    CallLog* m_log;
    std::string m_name;
};

}  // namespace lumo2d::testing
