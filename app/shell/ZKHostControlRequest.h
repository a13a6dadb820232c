#pragma once
// A guest's pending casting request: its address (which identifies it), its name (may be empty)
// and the answer to give it (true accepts).

#include <functional>
#include <string>
#include <utility>

class ZKHostControlRequest {
public:
    using Completion = std::function<void(bool accepted)>;

    ZKHostControlRequest(std::string clientIP, std::string clientName, Completion completion)
        : m_clientIP(std::move(clientIP)), m_clientName(std::move(clientName)), m_completion(std::move(completion)) {}

    const std::string& clientIP() const { return m_clientIP; }
    const std::string& clientName() const { return m_clientName; }
    const Completion& completionblock() const { return m_completion; }

    bool operator==(const ZKHostControlRequest& other) const { return m_clientIP == other.m_clientIP; }

private:
    std::string m_clientIP;
    std::string m_clientName;
    Completion m_completion;
};
