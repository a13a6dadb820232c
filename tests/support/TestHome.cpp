#include "tests/support/TestHome.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdlib>
#include <stdexcept>

namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// A variable that was not set is left empty, which the app reads as not set: removing it, or
// adding it again at the next test, would move the environment's table under threads of earlier
// tests that still read it (libcurl reads its proxy variables at each transfer).
void restore(const char* name, const std::optional<std::string>& value) {
    setenv(name, value ? value->c_str() : "", 1);
}

}  // namespace

TestHome::TestHome() : m_previousHome(environment("LUMORA_HOME")), m_previousConfig(environment("LUMORA_CONFIG")) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumora-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("TestHome: cannot make a temporary folder");
    }
    m_path = pattern;
    setenv("LUMORA_HOME", m_path.c_str(), 1);
    setenv("LUMORA_CONFIG", configFile().c_str(), 1);
    resetSingletons();
}

TestHome::~TestHome() {
    resetSingletons();
    restore("LUMORA_HOME", m_previousHome);
    restore("LUMORA_CONFIG", m_previousConfig);
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void TestHome::writeConfig(const plat::Value& settings) const {
    plat::files::writeFileAtomically(configFile(), plat::writeJson(settings));
    plat::Settings::resetForTesting();
}

void TestHome::resetSingletons() {
    plat::UserDefaults::resetForTesting();
    plat::Bundle::resetForTesting();
    plat::Settings::resetForTesting();
    plat::DeviceInfo::resetForTesting();
}
