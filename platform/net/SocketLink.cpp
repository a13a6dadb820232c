/*
 * Talks to the kernel about one TCP connection: sends and queries use the descriptor directly,
 * while half-close, close and release go through the Asio socket that owns it. Nothing is cached,
 * so each answer holds only for the moment of the call. The stored descriptor number stays the
 * same after a close or release, so no descriptor call may follow one.
 */
#include "platform/net/SocketLink.h"

#include "platform/net/AsioSupport.h"
#include "platform/net/SocketError.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>

namespace plat::net::detail {

using boost::asio::ip::tcp;
using ErrorCode = boost::system::error_code;

SocketLink::Sent SocketLink::send(const ::iovec* pieces, size_t count) const {
    for (;;) {
        ::msghdr message{};
        message.msg_iov = const_cast<::iovec*>(pieces);
        message.msg_iovlen = count;
        // MSG_DONTWAIT makes a full send buffer fail with EAGAIN instead of blocking, and
        // MSG_NOSIGNAL makes a broken connection fail with EPIPE instead of raising SIGPIPE. The
        // count may fall short: if 120 bytes of two pieces of 100 and 50 are taken, the last 30
        // remain for the caller.
        const ssize_t taken = ::sendmsg(m_fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (taken >= 0) {
            return {size_t(taken), 0};
        }
        if (errno != EINTR) {
            return {0, errno};
        }
    }
}

size_t SocketLink::unsentBytes() const {
    int unsent = 0;
    if (::ioctl(m_fd, SIOCOUTQNSD, &unsent) != 0 || unsent < 0) {
        // A failed query gives the largest size, so comparing it with a limit cannot pass for
        // drained.
        return SIZE_MAX;
    }
    return size_t(unsent);
}

size_t SocketLink::heldBytes() const {
    int held = 0;
    if (::ioctl(m_fd, SIOCOUTQ, &held) != 0 || held < 0) {
        return 0;
    }
    return size_t(held);
}

std::optional<Error> SocketLink::broken() const {
    int number = 0;
    socklen_t length = sizeof number;
    // Reading SO_ERROR also clears it, so a later call may have only the TCP state to go by.
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &number, &length) == 0 && number != 0) {
        return posixError(number);
    }
    tcp_info info{};
    length = sizeof info;
    // CLOSE_WAIT still stands: the peer has ended its stream, but ours can carry bytes.
    if (::getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
        (info.tcpi_state == TCP_ESTABLISHED || info.tcpi_state == TCP_CLOSE_WAIT)) {
        return std::nullopt;
    }
    return socketError(SocketErrorCode::ClosedByPeer);
}

void SocketLink::setUnsentLimit(int bytes) {
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &bytes, sizeof bytes);
}

SocketEnds SocketLink::connected() {
    SocketEnds ends;
    ErrorCode error;
    m_socket.set_option(tcp::no_delay(true), error);
    auto local = m_socket.local_endpoint(error);
    ends.localPort = error ? 0 : local.port();
    auto remote = m_socket.remote_endpoint(error);
    if (!error) {
        ends.host = hostText(remote.address());
        ends.port = remote.port();
    }
    return ends;
}

void SocketLink::endOurSide() {
    ErrorCode ignored;
    m_socket.shutdown(tcp::socket::shutdown_send, ignored);
}

void SocketLink::close() {
    ErrorCode ignored;
    m_socket.close(ignored);
}

void SocketLink::abort() {
    ErrorCode ignored;
    // Has to precede the close, which would otherwise go on sending the buffered bytes.
    m_socket.set_option(boost::asio::socket_base::linger(true, 0), ignored);
    m_socket.close(ignored);
}

std::optional<int> SocketLink::release() {
    ErrorCode error;
    const int fd = m_socket.release(error);
    if (error) {
        return std::nullopt;
    }
    return fd;
}

}  // namespace plat::net::detail
