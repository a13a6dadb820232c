#pragma once
// A thread that takes in what one socket receives, a datagram or packet at a time, and hands each
// to a handler with its sender's address, until the reader goes; it then closes the socket.

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace support {

class SocketReader {
public:
    using Received = std::function<void(const std::vector<uint8_t>& data, const sockaddr_storage& from)>;

    // Reads `socket` (made, bound and owned by the caller until now) on a thread of its own.
    SocketReader(int socket, Received received);
    ~SocketReader();
    SocketReader(const SocketReader&) = delete;
    SocketReader& operator=(const SocketReader&) = delete;

    int socket() const { return m_socket; }

private:
    void read();

    int m_socket;
    int m_stop;
    Received m_received;
    std::thread m_thread;
};

}  // namespace support
