#pragma once
// One connection's system socket: the Asio socket and its descriptor, the system calls a
// connection makes on it and the buffer a receive fills. Handlers hold it until they have run, so
// that it closes only once none is left. Asio objects are touched on the I/O thread only; the
// descriptor's calls (sends, queries) are safe from any thread. Internal to platform/net; includes
// Asio, so include it only from platform/net's .cpp files.

#include "platform/foundation/Error.h"
#include "platform/net/SocketStatus.h"

#include <boost/asio/ip/tcp.hpp>

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat::net::detail {

class SocketLink {
public:
    // What a gathered send did: the bytes the system took, or the errno it failed with.
    struct Sent {
        size_t count = 0;
        int failure = 0;
    };

    explicit SocketLink(boost::asio::ip::tcp::socket made)
        : m_socket(std::move(made)), m_fd(m_socket.native_handle()) {}

    boost::asio::ip::tcp::socket& socket() { return m_socket; }
    std::vector<uint8_t>& chunk() { return m_chunk; }
    const std::vector<uint8_t>& chunk() const { return m_chunk; }

    // Hands the system what it takes of `count` pieces now, without waiting.
    Sent send(const ::iovec* pieces, size_t count) const;
    // Bytes the system holds that have not left yet.
    size_t unsentBytes() const;
    // Bytes the system holds that the peer has not acknowledged (our end included once sent).
    size_t heldBytes() const;
    // Why the connection broke, or nothing while it stands.
    std::optional<Error> broken() const;
    // How many unsent bytes let the socket count as writable; 0 restores the system's setting.
    void setUnsentLimit(int bytes);

    // On the I/O thread. Each write is a whole message: it leaves at once instead of waiting for
    // the peer's acknowledgement of the last one.
    SocketEnds connected();
    void endOurSide();
    void close();
    // Closes at once, dropping what is still unsent: the peer hears a reset rather than waiting
    // behind bytes it does not read.
    void abort();
    // The descriptor, out of the Asio socket; nothing when it cannot be had.
    std::optional<int> release();

private:
    boost::asio::ip::tcp::socket m_socket;
    const int m_fd;
    std::vector<uint8_t> m_chunk;
};

}  // namespace plat::net::detail
