/*
 * Runs one thread that waits on both the socket and an eventfd; the handler is called on that
 * thread, and the destructor ends it through the eventfd.
 */
#include "tests/support/SocketReader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace support {

SocketReader::SocketReader(int socket, Received received)
    : m_socket(socket), m_stop(eventfd(0, EFD_CLOEXEC)), m_received(std::move(received)) {
    m_thread = std::thread([this] { read(); });
}

SocketReader::~SocketReader() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(m_stop, &one, sizeof one);
    // Joining before closing keeps the thread from polling descriptors that are already closed.
    m_thread.join();
    close(m_stop);
    close(m_socket);
}

void SocketReader::read() {
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        pollfd ready[2] = {{m_socket, POLLIN, 0}, {m_stop, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            continue;
        }
        // Stop is checked first, so datagrams still queued are dropped.
        if (ready[1].revents != 0) {
            return;
        }
        sockaddr_storage from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n =
            recvfrom(m_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        // An empty datagram (n = 0) is delivered too.
        if (n >= 0) {
            m_received(std::vector<uint8_t>(buffer.begin(), buffer.begin() + n), from);
        }
    }
}

}  // namespace support
