#pragma once
// Datagrams that reach a UDP port on every address of the test's network namespace.

#include "platform/peer/Peer.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace gametest {

class PortListener {
public:
    explicit PortListener(unsigned short port) : m_socket(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ~PortListener() { ::close(m_socket); }
    PortListener(const PortListener&) = delete;
    PortListener& operator=(const PortListener&) = delete;
    // How many came since the last call; with `skipPings`, offline pings (a lobby's scan) left out,
    // so what is counted is what a peer sends once it connects.
    int drain(bool skipPings = false) {
        int count = 0;
        uint8_t buffer[1500];
        const auto& magic = plat::peer::Peer::kOfflineMagic;
        for (ssize_t length; (length = ::recv(m_socket, buffer, sizeof buffer, 0)) >= 0;) {
            const bool ping =
                static_cast<size_t>(length) >= magic.size() && std::equal(magic.begin(), magic.end(), buffer);
            count += skipPings && ping ? 0 : 1;
        }
        return count;
    }

private:
    int m_socket;
};

}  // namespace gametest
