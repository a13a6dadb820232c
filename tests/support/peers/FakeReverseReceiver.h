#pragma once
// A receiver for the reverse JSON-RPC link, on loopback. The first connection made to it is the
// reverse connection: it reads the "reverse" POST, answers as told, and then the test sends calls
// on it and reads the phone's answers. Every later connection is a requester's: each request on
// it is recorded and answered, left unanswered, or the connection is closed at once. A fake made
// without a reverse connection treats every connection as a requester's.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace support {

class FakeReverseReceiver {
public:
    enum class Mode { Answer, Silent, Close };

    explicit FakeReverseReceiver(bool reverseFirst = true);
    ~FakeReverseReceiver();
    FakeReverseReceiver(const FakeReverseReceiver&) = delete;
    FakeReverseReceiver& operator=(const FakeReverseReceiver&) = delete;

    uint16_t port() const { return m_port; }

    // What the reverse connection answers; "" closes it without an answer.
    void setReverseAnswer(const std::string& bytes);
    // How later connections are treated, and their answer (by default 200 with an empty body).
    void setMode(Mode mode);
    void setAnswer(const std::string& bytes);

    // The whole "reverse" request once it has come; waits up to `realSeconds`.
    std::optional<std::string> reverseRequest(double realSeconds = 10.0);
    // Sends bytes on the reverse connection and reads one answer (header and its body); with no
    // bytes it only reads.
    std::string call(const std::string& request, double realSeconds = 5.0);
    void closeReverse();

    // The requests later connections carried, whole, in order.
    std::vector<std::string> requests() const;
    int connections() const { return m_connections; }
    // Writes on the newest later connection.
    void sendOnRequester(const std::string& bytes);

private:
    void acceptLoop();
    void serveReverse(int fd);
    void serveRequester(int fd);

    int m_listener = -1;
    uint16_t m_port = 0;
    bool m_reverseFirst;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;  // guards what follows
    std::string m_reverseAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";
    Mode m_mode = Mode::Answer;
    std::string m_answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    std::optional<std::string> m_reverseRequest;
    int m_reverseFd = -1;
    std::string m_reverseBuffer;  // read from the reverse connection, not yet taken
    int m_requesterFd = -1;
    std::vector<std::string> m_requests;
    std::vector<int> m_fds;
    std::vector<std::thread> m_threads;
};

}  // namespace support
