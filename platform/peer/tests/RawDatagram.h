/*
 * Each object owns one non-blocking socket, bound at construction so that port() can tell a test
 * where replies will arrive. send() passes the bytes on unframed, and take() polls once, so
 * callers repeat it while they serve the peer.
 */
#pragma once
// A bare UDP socket on loopback, to send peers datagrams a peer never would.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace peertest {

class RawDatagram {
public:
    // Port 0 is left in the address, so the kernel picks a free one and several sockets can
    // coexist.
    RawDatagram() : m_socket(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0)) {
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(m_socket, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    }
    ~RawDatagram() { close(m_socket); }
    // A copy would close the same descriptor twice.
    RawDatagram(const RawDatagram&) = delete;
    RawDatagram& operator=(const RawDatagram&) = delete;

    uint16_t port() const {
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&bound), &length);
        return ntohs(bound.sin_port);
    }

    void send(const std::vector<uint8_t>& bytes, uint16_t port) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        EXPECT_EQ(sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(bytes.size()));
    }

    // A datagram waiting on the socket, if any.
    std::optional<std::vector<uint8_t>> take() const {
        // Anything past 2048 bytes of a datagram would be cut off by recv.
        std::vector<uint8_t> bytes(2048);
        ssize_t length = recv(m_socket, bytes.data(), bytes.size(), 0);
        // Nothing waiting gives -1, while an empty datagram gives 0 and comes back as an empty
        // vector.
        if (length < 0) {
            return std::nullopt;
        }
        bytes.resize(static_cast<size_t>(length));
        return bytes;
    }

private:
    int m_socket;
};

}  // namespace peertest
