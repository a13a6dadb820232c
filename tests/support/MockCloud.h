#pragma once
// The maker's cloud for tests, on 127.0.0.1: every request is recorded and answered with what was
// scripted for its path, else 200 with {"status": "ok"}. settings() points the app's cloud and
// schema-push hosts at it.

#include "platform/foundation/Value.h"
#include "tests/support/LoopbackHttpService.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace support {

class MockCloud {
public:
    MockCloud();

    plat::Value settings() const;
    // Answers for one path (without the query) from now on.
    void script(const std::string& path, int status, const std::string& body,
                const std::string& contentType = "application/json");
    std::vector<RecordedRequest> requests() const { return m_service.requests(); }
    std::vector<RecordedRequest> requestsTo(const std::string& path) const { return m_service.requestsTo(path); }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_service.port()); }

private:
    struct Answer {
        int status;
        std::string body;
        std::string contentType;
    };
    mutable std::mutex m_mutex;  // guards m_answers
    std::map<std::string, Answer> m_answers;
    LoopbackHttpService m_service;  // last: stopped first
};

}  // namespace support
