/*
 * Listens on a loopback port and plays a receiver that both answers HTTP-like requests and sends
 * its own over a connection the client opened. If asked to, it makes the first connection the
 * reverse one: its opening request is stored and answered, and call() then uses it to send
 * requests the other way. Other connections are requesters, whose messages are recorded and
 * answered according to the mode. An accept thread and one thread per served connection share
 * their state under m_mutex. Wait for reverseRequest() before call(), since both read the same
 * socket.
 */
#include "tests/support/peers/FakeReverseReceiver.h"

#include "platform/core/ManualClock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace support {

namespace {

// Reads from `fd` into `buffer` until it holds one whole HTTP message (header and the body its
// "Content-Length" announces), which it takes out. Nothing on the end of the connection or
// after `seconds` without a byte.
std::optional<std::string> readMessage(int fd, std::string& buffer, double seconds) {
    while (true) {
        // Looks in the buffer before reading, because an earlier read may already have brought in
        // the next message.
        auto end = buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            size_t length = 0;
            auto field = buffer.find("Content-Length:");
            if (field != std::string::npos && field < end) {
                // 15 is the length of "Content-Length:", and stoul skips the space after it. A
                // match beyond the header's end is body text and is ignored.
                length = std::stoul(buffer.substr(field + 15, end - field - 15));
            }
            // With the blank line found at 40 and a body of 5, the message takes 40 + 4 + 5 = 49
            // bytes; what follows stays in the buffer for the next call.
            if (buffer.size() >= end + 4 + length) {
                std::string message = buffer.substr(0, end + 4 + length);
                buffer.erase(0, message.size());
                return message;
            }
        }
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, int(seconds * 1000)) <= 0) {
            return std::nullopt;
        }
        char bytes[65536];
        ssize_t count = ::recv(fd, bytes, sizeof bytes, 0);
        if (count <= 0) {
            return std::nullopt;
        }
        buffer.append(bytes, size_t(count));
    }
}

// Gives up quietly when the connection fails. An empty string sends nothing, which
// serveRequester() relies on.
void sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            return;
        }
        sent += size_t(count);
    }
}

}  // namespace

// The port is left at 0, so the kernel picks a free one and getsockname tells which. The accept
// thread starts last, when the listener is ready.
FakeReverseReceiver::FakeReverseReceiver(bool reverseFirst) : m_reverseFirst(reverseFirst) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 8);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_threads.emplace_back([this] { acceptLoop(); });
}

// Shutting the sockets down wakes the threads that wait on them. The descriptors are closed only
// after the joins, so that no number is reused while a thread still holds it.
FakeReverseReceiver::~FakeReverseReceiver() {
    m_stop = true;
    {
        std::lock_guard lock(m_mutex);
        for (int fd : m_fds) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    for (auto& thread : m_threads) {
        thread.join();
    }
    for (int fd : m_fds) {
        ::close(fd);
    }
    ::close(m_listener);
}

void FakeReverseReceiver::setReverseAnswer(const std::string& bytes) {
    std::lock_guard lock(m_mutex);
    m_reverseAnswer = bytes;
}

void FakeReverseReceiver::setMode(Mode mode) {
    std::lock_guard lock(m_mutex);
    m_mode = mode;
}

void FakeReverseReceiver::setAnswer(const std::string& bytes) {
    std::lock_guard lock(m_mutex);
    m_answer = bytes;
}

void FakeReverseReceiver::acceptLoop() {
    while (!m_stop) {
        pollfd entry{m_listener, POLLIN, 0};
        // The 50 ms limit lets the loop notice m_stop without a wake-up descriptor.
        if (::poll(&entry, 1, 50) <= 0) {
            continue;
        }
        int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::lock_guard lock(m_mutex);
        m_fds.push_back(fd);
        // Counts each accepted connection, so only the very first can become the reverse one, and
        // it does so in Close mode too.
        if (m_connections++ == 0 && m_reverseFirst) {
            m_reverseFd = fd;
            m_threads.emplace_back([this, fd] { serveReverse(fd); });
        } else if (m_mode == Mode::Close) {
            ::shutdown(fd, SHUT_RDWR);
        } else {
            // The latest requester replaces the one before it as the target of sendOnRequester().
            m_requesterFd = fd;
            m_threads.emplace_back([this, fd] { serveRequester(fd); });
        }
    }
}

// Handles just the opening request; the thread then ends but the socket stays open for call().
// With no request or an empty answer the connection is shut down instead.
void FakeReverseReceiver::serveReverse(int fd) {
    std::string buffer;
    auto request = readMessage(fd, buffer, 30.0);
    std::string answer;
    {
        std::lock_guard lock(m_mutex);
        m_reverseRequest = request;
        // Bytes that came in behind the request belong to what call() reads next.
        m_reverseBuffer = buffer;
        answer = m_reverseAnswer;
    }
    if (!request || answer.empty()) {
        ::shutdown(fd, SHUT_RDWR);
        return;
    }
    sendAll(fd, answer);
}

void FakeReverseReceiver::serveRequester(int fd) {
    std::string buffer;
    while (!m_stop) {
        // The short wait lets the loop check m_stop about five times a second. A message that is
        // only partly there stays in the buffer for the next round.
        auto request = readMessage(fd, buffer, 0.2);
        if (!request) {
            pollfd entry{fd, POLLIN, 0};
            if (m_stop || (::poll(&entry, 1, 0) > 0 && ::recv(fd, nullptr, 0, MSG_PEEK | MSG_DONTWAIT) == 0)) {
                return;
            }
            continue;
        }
        std::string answer;
        {
            std::lock_guard lock(m_mutex);
            // Stored before the mode is looked at, so a request that gets the connection closed
            // still shows in requests().
            m_requests.push_back(*request);
            if (m_mode == Mode::Close) {
                ::shutdown(fd, SHUT_RDWR);
                return;
            }
            // In a mode other than Answer the string stays empty and nothing is sent.
            if (m_mode == Mode::Answer) {
                answer = m_answer;
            }
        }
        sendAll(fd, answer);
    }
}

// Gives nothing if no request came in time.
std::optional<std::string> FakeReverseReceiver::reverseRequest(double realSeconds) {
    plat::testing::waitUntil(
        [&] {
            std::lock_guard lock(m_mutex);
            return m_reverseRequest.has_value();
        },
        realSeconds);
    std::lock_guard lock(m_mutex);
    return m_reverseRequest;
}

// Takes over the bytes left from the previous exchange and puts back what follows this answer. A
// time-out or a closed connection gives an empty string.
std::string FakeReverseReceiver::call(const std::string& request, double realSeconds) {
    int fd;
    std::string buffer;
    {
        std::lock_guard lock(m_mutex);
        fd = m_reverseFd;
        buffer.swap(m_reverseBuffer);
    }
    sendAll(fd, request);
    auto answer = readMessage(fd, buffer, realSeconds);
    std::lock_guard lock(m_mutex);
    m_reverseBuffer = buffer;
    return answer.value_or("");
}

void FakeReverseReceiver::closeReverse() {
    std::lock_guard lock(m_mutex);
    if (m_reverseFd >= 0) {
        ::shutdown(m_reverseFd, SHUT_RDWR);
    }
}

std::vector<std::string> FakeReverseReceiver::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Writes without a request to answer, on the newest requester connection; the lock is released
// first, so a slow send doesn't hold up the other threads.
void FakeReverseReceiver::sendOnRequester(const std::string& bytes) {
    int fd;
    {
        std::lock_guard lock(m_mutex);
        fd = m_requesterFd;
    }
    sendAll(fd, bytes);
}

}  // namespace support
