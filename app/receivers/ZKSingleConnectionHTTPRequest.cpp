/*
 * Turns an event-driven socket into a blocking request call. startWithFailure() connects and
 * queues the first header read; sendHTTPMessage() marks a request in flight, writes it and sleeps
 * on m_changed, while socketDidRead() reads headers and bodies and wakes it through
 * finishAnswer(). m_turn keeps starting, sending and closing apart, m_owner guards the fields, and
 * m_threadStop tells a sleeping request to give up. A failed or lost connection goes through
 * ended(), which leaves the callback and close() to a global queue.
 */
#include "app/receivers/ZKSingleConnectionHTTPRequest.h"

#include "platform/core/Clock.h"
#include "platform/core/HeldPost.h"
#include "platform/foundation/Utf8.h"
#include "platform/net/SocketError.h"

#include <tuple>
#include <utility>

namespace {

// Holds the request's turn for a scope.
class Turn {
public:
    // Not re-entrant: a thread that calls close() while it holds a Turn would wait for itself.
    explicit Turn(plat::Semaphore& turn) : m_turn(turn) { m_turn.wait(); }
    ~Turn() { m_turn.signal(); }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    plat::Semaphore& m_turn;
};

// socketDidRead() tells a body from a header by these tags; kRequestTag marks writes.
constexpr long kHeaderTag = 1;
constexpr long kBodyTag = 2;
constexpr long kRequestTag = 3;

bool isUtf8(const plat::Data& bytes) {
    return plat::isValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

std::shared_ptr<ZKSingleConnectionHTTPRequest> ZKSingleConnectionHTTPRequest::create(const std::string& serviceEndpoint,
                                                                                     uint16_t port) {
    return std::shared_ptr<ZKSingleConnectionHTTPRequest>(new ZKSingleConnectionHTTPRequest(serviceEndpoint, port));
}

ZKSingleConnectionHTTPRequest::~ZKSingleConnectionHTTPRequest() {
    close();
}

std::string ZKSingleConnectionHTTPRequest::serviceEndpoint() const {
    return m_owner.run([this] { return m_serviceEndpoint; });
}

void ZKSingleConnectionHTTPRequest::setServiceEndpoint(const std::string& serviceEndpoint) {
    plat::postHeld(m_owner, weak_from_this(), [serviceEndpoint](ZKSingleConnectionHTTPRequest& self) {
        self.m_serviceEndpoint = serviceEndpoint;
    });
}

uint16_t ZKSingleConnectionHTTPRequest::port() const {
    return m_owner.run([this] { return m_port; });
}

void ZKSingleConnectionHTTPRequest::setPort(uint16_t port) {
    plat::postHeld(m_owner, weak_from_this(), [port](ZKSingleConnectionHTTPRequest& self) { self.m_port = port; });
}

void ZKSingleConnectionHTTPRequest::startWithFailure(ZKFailureBlock failure, ZKFailureBlock disconnectBlock) {
    // Must come before the turn is taken, since close() takes it too.
    close();
    const Turn turn(m_turn);
    auto socket = plat::net::TcpSocket::create(weak_from_this(), m_queue);
    // The socket is filed before it connects, because events from a socket other than m_socket are
    // ignored.
    const auto [host, port] = m_owner.run([&] {
        m_failure = std::move(failure);
        m_disconnectBlock = std::move(disconnectBlock);
        m_socket = socket;
        m_ended = false;
        return std::make_pair(m_serviceEndpoint, m_port);
    });
    m_threadStop = false;
    // An error returned at once counts as a connect failure. ended() only posts its close(), which
    // can then wait until this function gives up the turn.
    if (socket->connect(host, port, kConnectTimeout)) {
        ended(socket.get(), true);
        return;
    }
    readHeader(*socket);  // queued until the connection is up
}

// No time-out, as the connection may sit idle between requests; the read stays queued until a
// header comes.
void ZKSingleConnectionHTTPRequest::readHeader(plat::net::TcpSocket& socket) {
    socket.readToDelimiter({'\r', '\n', '\r', '\n'}, kMaxHeaderLength, plat::net::TcpSocket::kNoTimeout, kHeaderTag);
}

std::optional<plat::http::HttpMessage> ZKSingleConnectionHTTPRequest::sendHTTPMessage(
    const plat::http::HttpMessage& message, std::optional<plat::Error>* error) {
    return sendHTTPMessage(message, kDefaultTimeout, error);
}

std::optional<plat::http::HttpMessage> ZKSingleConnectionHTTPRequest::sendHTTPMessage(
    const plat::http::HttpMessage& message, float timeout, std::optional<plat::Error>* error) {
    const Turn turn(m_turn);
    std::optional<plat::http::HttpMessage> answer;
    // The request is marked in flight before it is written, so even an immediate answer finds a
    // message to fill.
    const auto socket = m_owner.run([this]() -> std::shared_ptr<plat::net::TcpSocket> {
        if (m_threadStop || !m_socket) {
            return nullptr;
        }
        m_receivedMessage.emplace();
        m_requestComplete = false;
        return m_socket;
    });
    if (socket) {
        // The time-out counts from before the request leaves: once the receiver has it, all time
        // that passes counts.
        const double deadline = plat::Clock::now() + double(timeout);
        // The socket holds the bytes until the connection is up and writes them whole.
        socket->write(message.messageData(), plat::net::TcpSocket::kNoTimeout, kRequestTag);
        // m_changed can carry a signal left over from an earlier answer or close, so waking proves
        // nothing. Both conditions are tested again and only the remaining time is waited: with a
        // 10 s time-out, a wake after 3 s leaves 7 s.
        while (!m_threadStop && !m_owner.run([this] { return m_requestComplete; })) {
            double left = deadline - plat::Clock::now();
            if (left <= 0) {
                break;
            }
            m_changed.wait(left);
        }
        // An answer that completed just as the deadline or a stop came is still returned. Clearing
        // the message ends the in-flight state.
        answer = m_owner.run([this] {
            auto complete = m_requestComplete ? std::exchange(m_receivedMessage, std::nullopt) : std::nullopt;
            m_receivedMessage.reset();
            m_requestComplete = false;
            return complete;
        });
    }
    if (!answer && error) {
        *error = plat::Error{ZKSingleConnectionHTTPRequestErrorDomain, kNoAnswerCode, "", plat::Value()};
    }
    return answer;
}

void ZKSingleConnectionHTTPRequest::socketDidRead(plat::net::TcpSocket& socket, const plat::Data& data, long tag) {
    // Whether the answer is too long for the connection to go on.
    const bool tooLong = m_owner.run([&] {
        if (&socket != m_socket.get()) {
            return false;
        }
        // Bytes that arrive with no request waiting are still read, to keep the stream at a
        // message boundary, but are not stored.
        bool inFlight = m_receivedMessage && !m_requestComplete;
        if (tag == kBodyTag) {
            if (inFlight) {
                m_receivedMessage->appendBytes(data);
                // Otherwise the request stays incomplete and runs into its deadline, although the
                // next header read is queued.
                if (m_headerIsUtf8 && isUtf8(m_receivedMessage->body())) {
                    finishAnswer();
                }
            }
            readHeader(socket);
            return false;
        }
        plat::http::HttpMessage header;
        header.appendBytes(data);
        if (inFlight) {
            m_receivedMessage = header;
            m_headerIsUtf8 = isUtf8(data);
        }
        if (!header.isHeaderValid()) {  // such an answer never completes
            readHeader(socket);
            return false;
        }
        uint64_t length = header.contentLength().value_or(0);
        if (header.statusCode() == 204 || length == 0) {
            if (inFlight) {
                finishAnswer();
            }
            readHeader(socket);
            return false;
        }
        // Tested before the body read is queued: 1048576 bytes are still read, 1048577 end the
        // connection.
        if (length > kMaxAnswerLength) {
            return true;
        }
        socket.readToLength(size_t(length), plat::net::TcpSocket::kNoTimeout, kBodyTag);
        return false;
    });
    // Done after the block because ended() enters m_owner itself. Passing false selects the
    // disconnect callback.
    if (tooLong) {
        ended(&socket, false);
    }
}

void ZKSingleConnectionHTTPRequest::finishAnswer() {
    m_requestComplete = true;
    m_changed.signal();
}

void ZKSingleConnectionHTTPRequest::socketDidDisconnect(plat::net::TcpSocket& socket,
                                                        const std::optional<plat::Error>& error) {
    // A close by the peer, or no error, leads to the disconnect callback; other errors lead to the
    // failure callback.
    auto failure = plat::net::socketFailure(error);
    bool failed = failure != plat::net::SocketFailure::ClosedByPeer && failure != plat::net::SocketFailure::None;
    ended(&socket, failed);
}

void ZKSingleConnectionHTTPRequest::ended(const plat::net::TcpSocket* socket, bool failed) {
    // Several reports can come for one socket, such as an overlong answer and then its disconnect;
    // the first wins and decides which callback runs.
    const bool first = m_owner.run([&] {
        if (socket != m_socket.get() || m_ended) {
            return false;
        }
        m_ended = true;
        return true;
    });
    if (!first) {
        return;
    }
    // The flag is set before the signal, so the woken request sees it and leaves its loop.
    m_threadStop = true;
    m_changed.signal();
    // The raw socket pointer is only compared, never dereferenced, so it may outlive its socket.
    plat::DispatchQueue::global().async([weak = weak_from_this(), socket, failed] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        const auto block = self->m_owner.run([&]() -> ZKFailureBlock {
            if (socket != self->m_socket.get()) {
                return nullptr;  // closed or restarted meanwhile
            }
            // Taking the callback out of its field keeps it from running twice; close() releases
            // the other one.
            return std::exchange(failed ? self->m_failure : self->m_disconnectBlock, nullptr);
        });
        if (block) {
            block(std::nullopt);
        }
        self->close();
    });
}

void ZKSingleConnectionHTTPRequest::close() {
    m_threadStop = true;  // a waiting request ends now, then gives the turn up
    m_changed.signal();
    const Turn turn(m_turn);
    // The callbacks and the socket are let go after the block.
    auto [socket, failure, disconnect] = m_owner.run([this] {
        m_receivedMessage.reset();
        return std::make_tuple(std::exchange(m_socket, nullptr), std::exchange(m_failure, nullptr),
                               std::exchange(m_disconnectBlock, nullptr));
    });
    // Set again because a startWithFailure() that held the turn may have cleared it since the
    // first time.
    m_threadStop = true;
    m_changed.signal();
    // m_socket is already null, so the disconnect event this causes is ignored by ended() and runs
    // no callback.
    if (socket) {
        socket->disconnect();
    }
}
