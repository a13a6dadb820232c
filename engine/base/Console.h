#pragma once
// The engine's remote text console. No transport is attached, so it never listens and its queue of
// forwarded log lines stays empty unless forwarding is switched on.

#include "engine/base/Ref.h"

#include <mutex>
#include <string>
#include <vector>

namespace lumo2d {

class Console : public Ref {
public:
    Console() = default;
    ~Console() override = default;

    // Queues a copy of the text when forwarding is on; otherwise does nothing.
    void log(const char* text);

    void setSendDebugStrings(bool send) { m_sendDebugStrings = send; }
    std::vector<std::string> queuedDebugStrings();

private:
    bool m_sendDebugStrings = false;
    std::mutex m_debugStringsMutex;
    std::vector<std::string> m_debugStrings;  // guarded by m_debugStringsMutex
};

}  // namespace lumo2d
