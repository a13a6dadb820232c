#include "engine/base/Console.h"

namespace lumo2d {

void Console::log(const char* text) {
    if (!m_sendDebugStrings) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_debugStringsMutex);
    m_debugStrings.emplace_back(text);
}

std::vector<std::string> Console::queuedDebugStrings() {
    std::lock_guard<std::mutex> lock(m_debugStringsMutex);
    return m_debugStrings;
}

}  // namespace lumo2d
