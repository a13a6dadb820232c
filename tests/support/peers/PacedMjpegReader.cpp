/*
 * Fetches a motion-JPEG stream over plain HTTP at the pace of its caller. The constructor connects
 * and sends the request; after that the socket is read only inside readFrame(), which alternates
 * between takeFrame(), parsing what m_buffer holds, and receive(), topping it up. takeFrame()
 * tells how many bytes the current frame still lacks, and that bounds the next read. m_buffer and
 * m_boundary carry over between calls without a lock; only the list of finished frames is guarded.
 */
#include "tests/support/peers/PacedMjpegReader.h"

#include "platform/core/Clock.h"
#include "tests/support/peers/HeaderField.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace support {

namespace {

constexpr size_t kSmallRead = 512;  // while looking for a part's header

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PacedMjpegReader::PacedMjpegReader(const std::string& host, uint16_t port, const std::string& path, int receiveBuffer,
                                   const std::string& fromAddress) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    // Must precede connect(): TCP settles its window scaling during the handshake.
    if (receiveBuffer > 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port is still 0 here, so bind() picks a free local port; the same structure is then
    // refilled with the remote address.
    if (!fromAddress.empty() && (::inet_pton(AF_INET, fromAddress.c_str(), &address.sin_addr) != 1 ||
                                 ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)) {
        ::close(fd);
        return;
    }
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
        ::close(fd);
        return;
    }
    // Set only once the whole request is sent, so an earlier failure leaves -1 and isConnected()
    // false.
    m_fd = fd;
}

PacedMjpegReader::~PacedMjpegReader() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool PacedMjpegReader::receive(size_t most, double deadline) {
    while (true) {
        const double left = deadline - steadySeconds();
        if (left <= 0) {
            return false;
        }
        pollfd wanted{m_fd, POLLIN, 0};
        // Rounded up: with 0.4 ms left the wait is 1 ms, not a 0 that would spin until the
        // deadline.
        int ready = ::poll(&wanted, 1, int(left * 1000) + 1);
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        // A time-out or a signal; the top of the loop checks the deadline again.
        if (ready <= 0) {
            continue;
        }
        char chunk[64 * 1024];
        auto n = ::recv(m_fd, chunk, std::min(most, sizeof chunk), 0);
        if (n > 0) {
            m_buffer.append(chunk, size_t(n));
            return true;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            return false;
        }
    }
}

std::optional<plat::Data> PacedMjpegReader::takeFrame(size_t& missing) {
    missing = 0;
    if (m_boundary.empty()) {
        auto end = m_buffer.find("\r\n\r\n");
        if (end == std::string::npos) {
            return std::nullopt;
        }
        // end + 2 keeps the line break that closes the last header line.
        auto type = headerField(m_buffer.substr(0, end + 2), "Content-Type").value_or("");
        auto at = type.find("boundary=");
        m_boundary = "--" + (at == std::string::npos ? std::string("-") : type.substr(at + 9));
        m_buffer.erase(0, end + 4);
    }
    while (true) {
        auto at = m_buffer.find(m_boundary);
        auto headEnd = at == std::string::npos ? at : m_buffer.find("\r\n\r\n", at);
        if (headEnd == std::string::npos) {
            return std::nullopt;
        }
        auto length = headerField(m_buffer.substr(at, headEnd + 2 - at), "Content-Length");
        if (!length) {
            m_buffer.erase(0, headEnd + 4);  // an empty part
            continue;
        }
        const size_t size = std::stoul(*length);
        // With the blank line found at 40 and a length of 1000 the frame ends at 1044; if 600
        // bytes are buffered, 444 are missing.
        const size_t end = headEnd + 4 + size;
        if (m_buffer.size() < end) {
            missing = end - m_buffer.size();
            return std::nullopt;
        }
        plat::Data frame(m_buffer.begin() + long(headEnd + 4), m_buffer.begin() + long(end));
        // Also drops what stood before the boundary. A line break after the frame stays and is
        // skipped by the next search.
        m_buffer.erase(0, end);
        return frame;
    }
}

// Parses before it reads, so a frame already buffered is returned even with no time left. After a
// time-out the partial frame stays in m_buffer and the next call continues it.
std::optional<PacedMjpegReader::Frame> PacedMjpegReader::readFrame(double realSeconds) {
    if (m_fd < 0) {
        return std::nullopt;
    }
    const double deadline = steadySeconds() + realSeconds;
    while (true) {
        size_t missing = 0;
        if (auto jpeg = takeFrame(missing)) {
            Frame frame{std::move(*jpeg), plat::Clock::now()};
            std::lock_guard lock(m_lock);
            m_frames.push_back(frame);
            return frame;
        }
        if (!receive(missing > 0 ? missing : kSmallRead, deadline)) {
            return std::nullopt;
        }
    }
}

std::vector<PacedMjpegReader::Frame> PacedMjpegReader::frames() const {
    std::lock_guard lock(m_lock);
    return m_frames;
}

}  // namespace support
