#include "app/receivers/ZKSingleConnectionHTTPRequest.h"

#include "platform/core/Clock.h"
#include "platform/foundation/Utf8.h"
#include "platform/net/SocketError.h"

namespace {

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
    std::lock_guard state(m_state);
    return m_serviceEndpoint;
}

void ZKSingleConnectionHTTPRequest::setServiceEndpoint(const std::string& serviceEndpoint) {
    std::lock_guard state(m_state);
    m_serviceEndpoint = serviceEndpoint;
}

uint16_t ZKSingleConnectionHTTPRequest::port() const {
    std::lock_guard state(m_state);
    return m_port;
}

void ZKSingleConnectionHTTPRequest::setPort(uint16_t port) {
    std::lock_guard state(m_state);
    m_port = port;
}

void ZKSingleConnectionHTTPRequest::startWithFailure(ZKFailureBlock failure, ZKFailureBlock disconnectBlock) {
    close();
    std::lock_guard lock(m_lock);
    auto socket = plat::net::TcpSocket::create(weak_from_this(), m_queue);
    std::string host;
    uint16_t port = 0;
    {
        std::lock_guard state(m_state);
        m_failure = std::move(failure);
        m_disconnectBlock = std::move(disconnectBlock);
        m_socket = socket;
        m_ended = false;
        host = m_serviceEndpoint;
        port = m_port;
    }
    m_threadStop = false;
    if (socket->connect(host, port, kConnectTimeout)) {
        ended(socket.get(), true);
        return;
    }
    readHeader(*socket);  // queued until the connection is up
}

void ZKSingleConnectionHTTPRequest::readHeader(plat::net::TcpSocket& socket) {
    socket.readToDelimiter({'\r', '\n', '\r', '\n'}, kMaxHeaderLength, plat::net::TcpSocket::kNoTimeout, kHeaderTag);
}

std::optional<plat::http::HttpMessage> ZKSingleConnectionHTTPRequest::sendHTTPMessage(
    const plat::http::HttpMessage& message, std::optional<plat::Error>* error) {
    return sendHTTPMessage(message, kDefaultTimeout, error);
}

std::optional<plat::http::HttpMessage> ZKSingleConnectionHTTPRequest::sendHTTPMessage(
    const plat::http::HttpMessage& message, float timeout, std::optional<plat::Error>* error) {
    std::lock_guard lock(m_lock);
    std::optional<plat::http::HttpMessage> answer;
    std::shared_ptr<plat::net::TcpSocket> socket;
    {
        std::lock_guard state(m_state);
        if (!m_threadStop && m_socket) {
            socket = m_socket;
            m_receivedMessage.emplace();
            m_requestComplete = false;
        }
    }
    if (socket) {
        // The time-out counts from before the request leaves: once the receiver has it, all time
        // that passes counts.
        const double deadline = plat::Clock::now() + double(timeout);
        // The socket holds the bytes until the connection is up and writes them whole.
        socket->write(message.messageData(), plat::net::TcpSocket::kNoTimeout, kRequestTag);
        while (!m_threadStop) {
            {
                std::lock_guard state(m_state);
                if (m_requestComplete) {
                    break;
                }
            }
            double left = deadline - plat::Clock::now();
            if (left <= 0) {
                break;
            }
            m_changed.wait(left);
        }
        std::lock_guard state(m_state);
        if (m_requestComplete && m_receivedMessage) {
            answer = std::move(m_receivedMessage);
        }
        m_receivedMessage.reset();
        m_requestComplete = false;
    }
    if (!answer && error) {
        *error = plat::Error{ZKSingleConnectionHTTPRequestErrorDomain, kNoAnswerCode, "", plat::Value()};
    }
    return answer;
}

void ZKSingleConnectionHTTPRequest::socketDidRead(plat::net::TcpSocket& socket, const plat::Data& data, long tag) {
    std::unique_lock state(m_state);
    if (&socket != m_socket.get()) {
        return;
    }
    bool inFlight = m_receivedMessage && !m_requestComplete;
    if (tag == kBodyTag) {
        if (inFlight) {
            m_receivedMessage->appendBytes(data);
            if (m_headerIsUtf8 && isUtf8(m_receivedMessage->body())) {
                finishAnswer();
            }
        }
        readHeader(socket);
        return;
    }
    plat::http::HttpMessage header;
    header.appendBytes(data);
    if (inFlight) {
        m_receivedMessage = header;
        m_headerIsUtf8 = isUtf8(data);
    }
    if (!header.isHeaderValid()) {  // such an answer never completes
        readHeader(socket);
        return;
    }
    uint64_t length = header.contentLength().value_or(0);
    if (header.statusCode() == 204 || length == 0) {
        if (inFlight) {
            finishAnswer();
        }
        readHeader(socket);
        return;
    }
    if (length > kMaxAnswerLength) {
        state.unlock();
        ended(&socket, false);
        return;
    }
    socket.readToLength(size_t(length), plat::net::TcpSocket::kNoTimeout, kBodyTag);
}

void ZKSingleConnectionHTTPRequest::finishAnswer() {
    m_requestComplete = true;
    m_changed.signal();
}

void ZKSingleConnectionHTTPRequest::socketDidDisconnect(plat::net::TcpSocket& socket,
                                                        const std::optional<plat::Error>& error) {
    auto failure = plat::net::socketFailure(error);
    bool failed = failure != plat::net::SocketFailure::ClosedByPeer && failure != plat::net::SocketFailure::None;
    ended(&socket, failed);
}

void ZKSingleConnectionHTTPRequest::ended(const plat::net::TcpSocket* socket, bool failed) {
    {
        std::lock_guard state(m_state);
        if (socket != m_socket.get() || m_ended) {
            return;
        }
        m_ended = true;
    }
    m_threadStop = true;
    m_changed.signal();
    plat::DispatchQueue::global().async([weak = weak_from_this(), socket, failed] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        ZKFailureBlock block;
        {
            std::lock_guard state(self->m_state);
            if (socket != self->m_socket.get()) {
                return;  // closed or restarted meanwhile
            }
            block = std::move(failed ? self->m_failure : self->m_disconnectBlock);
            (failed ? self->m_failure : self->m_disconnectBlock) = nullptr;
        }
        if (block) {
            block(std::nullopt);
        }
        self->close();
    });
}

void ZKSingleConnectionHTTPRequest::close() {
    m_threadStop = true;  // a waiting request ends now, then gives the lock up
    m_changed.signal();
    std::lock_guard lock(m_lock);
    std::shared_ptr<plat::net::TcpSocket> socket;
    {
        std::lock_guard state(m_state);
        m_failure = nullptr;
        m_disconnectBlock = nullptr;
        socket = std::move(m_socket);
        m_receivedMessage.reset();
    }
    m_threadStop = true;
    m_changed.signal();
    if (socket) {
        socket->disconnect();
    }
}
