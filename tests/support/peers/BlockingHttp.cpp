/*
 * IPv4 helpers on plain file descriptors: connectTo opens the socket that sendAll and the readers
 * then use, while targetOf and statusOf take apart the URL before a request and the answer after
 * it. The receive time-out set on connecting lets readSome return without data, and so lets
 * readUntilClosed look at its deadline. The caller closes what connectTo returns; the other
 * functions leave it open.
 */
#include "tests/support/peers/BlockingHttp.h"

#include "platform/foundation/URL.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace support::blocking {

int connectTo(const std::string& host, uint16_t port, const std::string& fromAddress) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is still 0 here, so the system picks the local one; the same struct is then
    // refilled with the remote address.
    if (!fromAddress.empty()) {
        ::inet_pton(AF_INET, fromAddress.c_str(), &address.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
    }
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    timeval timeout{0, 200000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += size_t(n);
    }
    return true;
}

bool readSome(int fd, std::string& buffer) {
    char chunk[65536];
    auto n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n > 0) {
        buffer.append(chunk, size_t(n));
        return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

std::string readUntilClosed(int fd, double realSeconds) {
    std::string buffer;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    // The deadline is looked at between reads, so a silent peer can hold this about 0.2 s longer.
    while (std::chrono::steady_clock::now() < deadline && readSome(fd, buffer)) {
    }
    return buffer;
}

int statusOf(const std::string& answer) {
    if (answer.rfind("HTTP/", 0) != 0 || answer.find(' ') == std::string::npos) {
        return 0;
    }
    // In "HTTP/1.1 404 Not Found" the first space is at 8, so atoi reads from 9 and stops after
    // 404.
    return std::atoi(answer.c_str() + answer.find(' ') + 1);
}

std::optional<Target> targetOf(const std::string& text) {
    auto url = plat::URL::parse(text);
    if (!url || !url->host() || !url->port()) {
        return std::nullopt;
    }
    auto start = text.find('/', text.find("://") + 3);
    return Target{*url->host(), uint16_t(*url->port()), start == std::string::npos ? "/" : text.substr(start)};
}

}  // namespace support::blocking
