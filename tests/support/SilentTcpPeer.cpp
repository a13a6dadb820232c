/*
 * Opens a loopback listener and never calls accept, so a client's connection completes in the
 * kernel and then hears nothing.
 */
#include "tests/support/SilentTcpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

SilentTcpPeer::SilentTcpPeer() : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at 0, so bind picks a free one and getsockname reads it back.
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_fd, 4) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        throw std::runtime_error("SilentTcpPeer: no loopback listener");
    }
    m_port = ntohs(address.sin_port);
}

SilentTcpPeer::~SilentTcpPeer() {
    ::close(m_fd);
}
