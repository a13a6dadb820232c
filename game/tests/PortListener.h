#pragma once
// Datagrams that reach a UDP port on every address of the test's network namespace.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    // How many came since the last call.
    int drain() {
        int count = 0;
        char buffer[1500];
        while (::recv(m_socket, buffer, sizeof buffer, 0) >= 0) {
            ++count;
        }
        return count;
    }

private:
    int m_socket;
};

}  // namespace gametest
