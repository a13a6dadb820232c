#pragma once
// Every UI test runs in its own app home, on the manual clock, with a fresh driver.

#include "platform/core/ManualClock.h"
#include "platform/ui/Driver.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

class UiFixture : public ::testing::Test {
protected:
    TestHome home;
    plat::testing::ManualClock clock;
    plat::ui::testing::Driver driver;
};

// Sets (or, with nothing, unsets) an environment variable while it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_previous = old;
        }
        apply(value);
    }
    ~ScopedEnv() { apply(m_previous); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void apply(const std::optional<std::string>& value) {
        if (value) {
            setenv(m_name, value->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

    const char* m_name;
    std::optional<std::string> m_previous;
};
