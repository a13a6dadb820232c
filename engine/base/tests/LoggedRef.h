#pragma once
// A Ref for tests that writes its name to a shared log when it dies, made through the engine's
// create convention: construct, init, autorelease on success, destroy and return null on failure.

#include "engine/base/Ref.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lumo2d::testing {

using DeathLog = std::vector<std::string>;

class LoggedRef : public Ref {
public:
    static LoggedRef* create(DeathLog* log, std::string name, bool initSucceeds = true) {
        auto* object = new LoggedRef(log, std::move(name));
        if (object->init(initSucceeds)) {
            object->autorelease();
            return object;
        }
        delete object;
        return nullptr;
    }

    LoggedRef(DeathLog* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~LoggedRef() override {
        m_log->push_back(m_name);
        if (m_onDestroy) {
            m_onDestroy();
        }
    }

    bool init(bool succeeds) { return succeeds; }
    void setOnDestroy(std::function<void()> action) { m_onDestroy = std::move(action); }

private:
    DeathLog* m_log;
    std::string m_name;
    std::function<void()> m_onDestroy;
};

}  // namespace lumo2d::testing
