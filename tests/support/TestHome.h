#pragma once
// A private app home for one test: a fresh temporary folder that LUMORA_HOME and LUMORA_CONFIG
// point at while it lives, with the cached user defaults, bundle, settings and device facts reset on
// the way in and out. The previous environment comes back afterwards.

#include "platform/foundation/Value.h"

#include <filesystem>
#include <optional>
#include <string>

class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path configFile() const { return m_path / "config.json"; }
    // Writes the settings file and drops the cached settings so the next read sees it.
    void writeConfig(const plat::Value& settings) const;

    // Forgets every cached singleton of the platform foundation.
    static void resetSingletons();

private:
    std::filesystem::path m_path;
    std::optional<std::string> m_previousHome;
    std::optional<std::string> m_previousConfig;
};
