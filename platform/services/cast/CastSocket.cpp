/*
 * Carries Cast messages over a TLS stream and passes the stream's events on to a weakly held
 * delegate. Outgoing messages are framed and handed to the stream straight away; incoming bytes go
 * through m_reader, which may yield none, one or several messages per read. The stream is created
 * after the socket because it takes the socket as its own delegate.
 */
#include "platform/services/cast/CastSocket.h"

#include "platform/services/cast/CastError.h"

namespace plat::cast {

std::shared_ptr<CastSocket> CastSocket::connect(const std::string& host, uint16_t port, double timeout,
                                                std::weak_ptr<CastSocketDelegate> delegate, DispatchQueue queue) {
    std::shared_ptr<CastSocket> socket(new CastSocket(std::move(delegate)));
    socket->m_stream = TlsStream::connect(host, port, timeout, socket, std::move(queue));
    return socket;
}

std::shared_ptr<CastSocket> CastSocket::accept(std::shared_ptr<net::TcpSocket> tcp, const std::string& certificatePem,
                                               const std::string& privateKeyPem,
                                               std::weak_ptr<CastSocketDelegate> delegate, DispatchQueue queue) {
    std::shared_ptr<CastSocket> socket(new CastSocket(std::move(delegate)));
    socket->m_stream = TlsStream::accept(std::move(tcp), certificatePem, privateKeyPem, socket, std::move(queue));
    return socket;
}

void CastSocket::send(const CastMessage& message) {
    m_stream->write(message.frame());
}

void CastSocket::close() {
    m_stream->close();
}

bool CastSocket::isConnected() const {
    return m_stream->isConnected();
}

void CastSocket::tlsStreamDidConnect(TlsStream&) {
    if (auto delegate = m_delegate.lock()) {
        delegate->castSocketDidConnect(*this);
    }
}

void CastSocket::tlsStreamDidRead(TlsStream&, const uint8_t* bytes, size_t length) {
    std::vector<CastMessage> messages;
    bool wellFormed = m_reader.append(bytes, length, messages);
    // A delegate may drop the last outside reference to this socket while handling a message, so
    // this one keeps it alive to the end of the method.
    auto self = shared_from_this();
    for (const auto& message : messages) {
        if (auto delegate = m_delegate.lock()) {
            delegate->castSocketDidReceive(*this, message);
        }
    }
    // Messages completed ahead of the bad frame have been delivered by now. If a delegate closed
    // the stream while handling one, the malformed data is not reported.
    if (!wellFormed && m_stream->isConnected()) {
        // The stream reports the end as asked for; this one carries the reason instead.
        auto delegate = m_delegate;
        m_delegate.reset();
        m_stream->close();
        if (auto live = delegate.lock()) {
            live->castSocketDidDisconnect(*this, castError(CastErrorCode::MalformedMessage, "malformed Cast message"));
        }
    }
}

void CastSocket::tlsStreamDidDisconnect(TlsStream&, const std::optional<Error>& error) {
    if (auto delegate = m_delegate.lock()) {
        delegate->castSocketDidDisconnect(*this, error);
    }
}

}  // namespace plat::cast
