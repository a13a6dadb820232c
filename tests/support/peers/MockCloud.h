#pragma once
// The maker's cloud for tests, on 127.0.0.1: every request is recorded and answered with what was
// scripted for its path, else 200 with {"status": "ok"}. settings() points the app's cloud and
// schema-push hosts at it. Answers may be held back until released, so that a test decides the
// order in which a client hears two clouds (one cloud answers one request at a time).

#include "platform/core/ConditionLock.h"
#include "platform/foundation/Value.h"
#include "tests/support/peers/LoopbackHttpService.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace support {

class MockCloud {
public:
    MockCloud();
    ~MockCloud();
    MockCloud(const MockCloud&) = delete;
    MockCloud& operator=(const MockCloud&) = delete;

    plat::Value settings() const;
    // Answers for one path (without the query) from now on.
    void script(const std::string& path, int status, const std::string& body,
                const std::string& contentType = "application/json");
    std::vector<RecordedRequest> requests() const { return m_service.requests(); }
    std::vector<RecordedRequest> requestsTo(const std::string& path) const { return m_service.requestsTo(path); }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_service.port()); }
    uint16_t port() const { return m_service.port(); }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const { return m_service.baseURL() + path; }

    // The record in a schema-push upload's envelope, its "encrypted_data" decrypted by openssl with
    // the key (32 characters, AES-256-ECB) and read back by jq; nothing when a step fails.
    static std::optional<plat::Value> openedRecord(const RecordedRequest& upload, const std::string& key);

    // Requests read from now on wait for their answer until released (or the cloud stops).
    void holdAnswers();
    void releaseAnswers();

private:
    struct Answer {
        int status;
        std::string body;
        std::string contentType;
    };
    static constexpr int kOpen = 0;
    static constexpr int kHeld = 1;

    mutable std::mutex m_mutex;  // guards m_answers
    std::map<std::string, Answer> m_answers;
    plat::ConditionLock m_gate{kOpen};  // kHeld while answers are held
    LoopbackHttpService m_service;      // last: stopped first
};

}  // namespace support
