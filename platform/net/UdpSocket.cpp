/*
 * Runs an IPv4 UDP socket over Asio: public calls change the state under one mutex and hand work
 * to the I/O thread, whose handlers report through the relay. A send joins a queue, binding the
 * socket first if needed; the front datagram goes to the system, and its completion reports it and
 * starts the next. Receiving is a loop in which one finished receive starts another, until an
 * error or a close. Closing raises the generation, so handlers still under way for the old opening
 * leave the state alone.
 */
#include "platform/net/UdpSocket.h"

#include "platform/net/AsioSupport.h"
#include "platform/net/DelegateRelay.h"
#include "platform/net/IoService.h"
#include "platform/net/SocketError.h"

#include <deque>
#include <mutex>
#include <vector>

namespace plat::net {

using boost::asio::ip::udp;
using ErrorCode = boost::system::error_code;

namespace {

// One opening of the system socket; handlers keep it alive until they have run.
struct Link {
    // UDP over IPv4 carries at most 65507 bytes (65535 less 20 for the IP header and 8 for UDP's),
    // so 65536 never cuts a datagram short.
    explicit Link(udp::socket made) : socket(std::move(made)), buffer(UdpSocket::kMaxDatagram) {}
    udp::socket socket;
    std::vector<uint8_t> buffer;
    udp::endpoint sender;
};

struct SendOp {
    std::shared_ptr<const Data> data;
    udp::endpoint target;
    double timeout;
    long tag;
    bool reported = false;  // its time-out already told the delegate
};

}  // namespace

// Public calls and I/O handlers meet under m_mutex. The system socket is opened and bound on the
// caller's thread before any I/O is started on it; after that it is touched only on the I/O thread.
class UdpSocket::Impl : public std::enable_shared_from_this<Impl> {
public:
    using Relay = DelegateRelay<UdpSocket, UdpSocketDelegate>;

    Impl(std::weak_ptr<UdpSocketDelegate> delegate, DispatchQueue queue)
        : m_relay(std::make_shared<Relay>(std::move(delegate), std::move(queue))) {}

    mutable std::mutex m_mutex;
    const std::shared_ptr<Relay> m_relay;
    std::shared_ptr<Link> m_link;  // none while closed
    uint64_t m_generation = 0;     // one per opening: handlers of older ones do nothing
    // Not reset by a close, so no two sends of this socket share an id.
    uint64_t m_operation = 0;
    bool m_broadcast = false;
    bool m_bound = false;
    bool m_receiving = false;
    uint16_t m_localPort = 0;
    std::deque<SendOp> m_sends;
    bool m_sending = false;  // the front send is on its way
    uint64_t m_sendId = 0;

    void notify(Relay::Call call) { m_relay->post(std::move(call)); }

    // Does nothing while a link is there. A new one is kept only once each step has worked; on a
    // failure the local socket closes itself and m_link stays empty.
    std::optional<Error> open() {
        if (m_link) {
            return std::nullopt;
        }
        ErrorCode error;
        udp::socket made(IoService::shared().context());
        made.open(udp::v4(), error);
        if (!error && m_broadcast) {
            made.set_option(boost::asio::socket_base::broadcast(true), error);
        }
        if (error) {
            return detail::errorFrom(error);
        }
        m_link = std::make_shared<Link>(std::move(made));
        ++m_generation;
        return std::nullopt;
    }

    // When the bind itself fails, the link stays open but unbound, and a later try uses the same
    // system socket.
    std::optional<Error> bind(const udp::endpoint& endpoint) {
        if (m_bound) {
            return socketError(SocketErrorCode::BadConfig);
        }
        if (auto error = open()) {
            return error;
        }
        ErrorCode error;
        m_link->socket.bind(endpoint, error);
        if (error) {
            return detail::errorFrom(error);
        }
        m_bound = true;
        m_localPort = m_link->socket.local_endpoint(error).port();
        return std::nullopt;
    }

    // Needs m_mutex held. Moving m_link out is what marks the socket closed, so a second call
    // returns at once and reports nothing.
    void closeWith(std::optional<Error> error) {
        if (!m_link) {
            return;
        }
        ++m_generation;
        m_sends.clear();
        m_sending = m_bound = m_receiving = false;
        m_localPort = 0;
        // Closed on the I/O thread, where operations may be under way on it. Those it cancels
        // still run their handlers, with an older generation.
        IoService::shared().post([link = std::move(m_link)] {
            ErrorCode ignored;
            link->socket.close(ignored);
        });
        notify([error = std::move(error)](UdpSocketDelegate& delegate, UdpSocket& socket) {
            delegate.udpSocketDidClose(socket, error);
        });
    }

    // On the I/O thread, under m_mutex.
    void receiveNext() {
        // The system writes into the link's buffer and sender until the handler runs, so the
        // handler holds the link too: m_link may be empty or a new opening's by then.
        m_link->socket.async_receive_from(
            boost::asio::buffer(m_link->buffer), m_link->sender,
            [self = shared_from_this(), link = m_link, generation = m_generation](const ErrorCode& error, size_t n) {
                std::lock_guard lock(self->m_mutex);
                self->received(generation, *link, error, n);
            });
    }

    void received(uint64_t generation, const Link& link, const ErrorCode& error, size_t count) {
        if (generation != m_generation) {
            return;
        }
        if (error) {
            closeWith(detail::errorFrom(error));
            return;
        }
        // Copied out because the receive started below writes into the same buffer and sender.
        Data data(link.buffer.begin(), link.buffer.begin() + static_cast<std::ptrdiff_t>(count));
        notify([data = std::move(data), host = detail::hostText(link.sender.address()), port = link.sender.port()](
                   UdpSocketDelegate& delegate, UdpSocket& socket) {
            delegate.udpSocketDidReceive(socket, data, host, port);
        });
        receiveNext();
    }

    void scheduleSend() {
        IoService::shared().post([self = shared_from_this()] {
            std::lock_guard lock(self->m_mutex);
            self->sendNext();
        });
    }

    // On the I/O thread, under m_mutex.
    void sendNext() {
        // One send at a time is with the system, which keeps the order. The posts of
        // scheduleSend() that come while it is under way end here; sent() goes on with the queue.
        if (m_sending || m_sends.empty() || !m_link) {
            return;
        }
        m_sending = true;
        const SendOp& op = m_sends.front();
        m_sendId = ++m_operation;
        // The time-out runs from here, not from the call that queued the send. The timer holds the
        // state weakly, so a long time-out doesn't keep it alive.
        detail::afterTimeout(op.timeout, [self = weak_from_this(), generation = m_generation, id = m_sendId] {
            if (auto impl = self.lock()) {
                std::lock_guard lock(impl->m_mutex);
                impl->sendTimedOut(generation, id);
            }
        });
        // The handler holds the data as well, since a close clears m_sends while the system may
        // still need the bytes.
        m_link->socket.async_send_to(boost::asio::buffer(*op.data), op.target,
                                     [self = shared_from_this(), link = m_link, data = op.data,
                                      generation = m_generation](const ErrorCode& error, size_t) {
                                         std::lock_guard lock(self->m_mutex);
                                         self->sent(generation, error);
                                     });
    }

    void sendTimedOut(uint64_t generation, uint64_t id) {
        // A timer may fire after its send is done: with send 5 finished and 6 in front, the timer
        // of 5 sees m_sendId 6 and returns. With nothing behind 5, m_sendId is still 5, and
        // m_sending keeps front() off an empty queue.
        if (generation != m_generation || !m_sending || m_sendId != id) {
            return;
        }
        SendOp& op = m_sends.front();
        // The send stays in front, as the system may still take the datagram. The next one waits
        // for sent(), which then reports nothing for this one.
        op.reported = true;
        notify([tag = op.tag](UdpSocketDelegate& delegate, UdpSocket& socket) {
            delegate.udpSocketDidNotSend(socket, tag, socketError(SocketErrorCode::WriteTimeout));
        });
    }

    void sent(uint64_t generation, const ErrorCode& error) {
        // Must come before front(): the close that raised the generation has also emptied m_sends.
        if (generation != m_generation) {
            return;
        }
        SendOp op = std::move(m_sends.front());
        m_sends.pop_front();
        m_sending = false;
        if (!op.reported) {
            notify([tag = op.tag, error = error ? std::optional<Error>(detail::errorFrom(error)) : std::nullopt](
                       UdpSocketDelegate& delegate, UdpSocket& socket) {
                if (error) {
                    delegate.udpSocketDidNotSend(socket, tag, *error);
                } else {
                    delegate.udpSocketDidSend(socket, tag);
                }
            });
        }
        sendNext();
    }
};

std::shared_ptr<UdpSocket> UdpSocket::create(std::weak_ptr<UdpSocketDelegate> delegate, DispatchQueue queue) {
    std::shared_ptr<UdpSocket> socket(new UdpSocket);
    socket->m_impl = std::make_shared<Impl>(std::move(delegate), std::move(queue));
    socket->m_impl->m_relay->setSocket(socket);
    return socket;
}

UdpSocket::~UdpSocket() {
    // Comes before the close, which posts udpSocketDidClose, so that the delegate doesn't hear of
    // it.
    m_impl->m_relay->clearDelegate();
    std::lock_guard lock(m_impl->m_mutex);
    m_impl->closeWith(std::nullopt);
}

// Opens a closed socket, even to turn broadcast off. The setting outlives a close: open() reads it
// for later openings.
std::optional<Error> UdpSocket::enableBroadcast(bool enabled) {
    std::lock_guard lock(m_impl->m_mutex);
    m_impl->m_broadcast = enabled;
    if (m_impl->m_link) {
        ErrorCode error;
        m_impl->m_link->socket.set_option(boost::asio::socket_base::broadcast(enabled), error);
        return error ? std::optional<Error>(detail::errorFrom(error)) : std::nullopt;
    }
    return m_impl->open();
}

std::optional<Error> UdpSocket::bind(uint16_t port, const std::string& address) {
    auto parsed = address.empty() ? std::optional(boost::asio::ip::address(boost::asio::ip::address_v4::any()))
                                  : detail::parseAddress(address);
    if (!parsed || !parsed->is_v4()) {
        return socketError(SocketErrorCode::BadParam);
    }
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->bind(udp::endpoint(*parsed, port));
}

std::optional<Error> UdpSocket::beginReceiving() {
    std::lock_guard lock(m_impl->m_mutex);
    if (!m_impl->m_bound) {
        return socketError(SocketErrorCode::BadConfig);
    }
    // Two receives at once would share the link's buffer and sender. A close resets the flag, so a
    // socket bound again must be told to receive again.
    if (!m_impl->m_receiving) {
        m_impl->m_receiving = true;
        IoService::shared().post([self = m_impl, generation = m_impl->m_generation] {
            std::lock_guard lock(self->m_mutex);
            // After a close between the post and this handler, receiveNext() would use an empty
            // m_link or a new opening that hasn't asked to receive.
            if (generation == self->m_generation) {
                self->receiveNext();
            }
        });
    }
    return std::nullopt;
}

// Failures found here go to the delegate, not the caller, and may be reported before sends still
// queued. After a close this opens and binds a new system socket.
void UdpSocket::send(Data data, const std::string& host, uint16_t port, double timeout, long tag) {
    Impl& impl = *m_impl;
    std::lock_guard lock(impl.m_mutex);
    auto target = detail::parseAddress(host);
    std::optional<Error> error;
    if (!target || !target->is_v4()) {
        error = socketError(SocketErrorCode::BadParam);
    } else if (!impl.m_bound) {
        error = impl.bind(udp::endpoint(udp::v4(), 0));
    }
    if (error) {
        impl.notify([tag, error = *error](UdpSocketDelegate& delegate, UdpSocket& socket) {
            delegate.udpSocketDidNotSend(socket, tag, error);
        });
        return;
    }
    impl.m_sends.push_back({std::make_shared<const Data>(std::move(data)), udp::endpoint(*target, port), timeout, tag});
    impl.scheduleSend();
}

void UdpSocket::close() {
    std::lock_guard lock(m_impl->m_mutex);
    m_impl->closeWith(std::nullopt);
}

// True also for a new socket that nothing has opened yet.
bool UdpSocket::isClosed() const {
    std::lock_guard lock(m_impl->m_mutex);
    return !m_impl->m_link;
}

uint16_t UdpSocket::localPort() const {
    std::lock_guard lock(m_impl->m_mutex);
    return m_impl->m_localPort;
}

}  // namespace plat::net
