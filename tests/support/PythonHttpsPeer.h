#pragma once
// An HTTPS server on 127.0.0.1 in Python (http.server behind ssl), run beside a test with a
// certificate signed by a TestAuthority. It reports what happened, one event at a time: each
// request with its form (read with urllib.parse.parse_qs), and each connection whose TLS
// handshake failed (a client that did not trust the certificate). Every request gets the same
// answer, by default 200 "ok" as text/html.

#include "tests/support/BackgroundProcess.h"
#include "tests/support/TestAuthority.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace support {

class PythonHttpsPeer {
public:
    struct Event {
        bool rejected = false;  // a handshake failed; nothing was received
        std::string method;
        std::string path;
        std::map<std::string, std::vector<std::string>> form;
        std::map<std::string, std::vector<std::string>> query;
    };
    struct Answer {
        int status = 200;
        std::string contentType = "text/html";
        std::string body = "ok";
    };

    // Throws std::runtime_error when the server does not come up.
    explicit PythonHttpsPeer(const TestAuthority::Issued& certificate);
    PythonHttpsPeer(const TestAuthority::Issued& certificate, const Answer& answer);
    ~PythonHttpsPeer();
    PythonHttpsPeer(const PythonHttpsPeer&) = delete;
    PythonHttpsPeer& operator=(const PythonHttpsPeer&) = delete;

    uint16_t port() const { return m_port; }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

    // The next event, waiting at most `realSeconds` of real time; nothing when none came.
    std::optional<Event> next(double realSeconds = 20.0);

private:
    std::optional<std::string> readLine(double realSeconds);

    int m_events = -1;  // read end of the event pipe
    std::string m_buffer;
    uint16_t m_port = 0;
    std::unique_ptr<BackgroundProcess> m_process;
};

}  // namespace support
