#pragma once
// A Cast connection: Cast messages over a TLS stream, framed by CastFrameReader. A frame over the
// size bound or a record that does not decode ends the connection with MalformedMessage. Calls
// and delegate reports happen on the one serial queue given at creation.

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/services/cast/CastFrameReader.h"
#include "platform/services/cast/TlsStream.h"

#include <memory>
#include <optional>
#include <string>

namespace plat::cast {

class CastSocket;

class CastSocketDelegate {
public:
    virtual ~CastSocketDelegate() = default;
    virtual void castSocketDidConnect(CastSocket& /*socket*/) {}
    virtual void castSocketDidReceive(CastSocket& /*socket*/, const CastMessage& /*message*/) {}
    // Once: no error after close(), else the reason.
    virtual void castSocketDidDisconnect(CastSocket& /*socket*/, const std::optional<Error>& /*error*/) {}
};

class CastSocket : public TlsStreamDelegate, public std::enable_shared_from_this<CastSocket> {
public:
    static std::shared_ptr<CastSocket> connect(const std::string& host, uint16_t port, double timeout,
                                               std::weak_ptr<CastSocketDelegate> delegate, DispatchQueue queue);
    static std::shared_ptr<CastSocket> accept(std::shared_ptr<net::TcpSocket> socket, const std::string& certificatePem,
                                              const std::string& privateKeyPem,
                                              std::weak_ptr<CastSocketDelegate> delegate, DispatchQueue queue);

    void send(const CastMessage& message);
    void close();
    bool isConnected() const;

    void tlsStreamDidConnect(TlsStream& stream) override;
    void tlsStreamDidRead(TlsStream& stream, const uint8_t* bytes, size_t length) override;
    void tlsStreamDidDisconnect(TlsStream& stream, const std::optional<Error>& error) override;

private:
    explicit CastSocket(std::weak_ptr<CastSocketDelegate> delegate) : m_delegate(std::move(delegate)) {}

    std::weak_ptr<CastSocketDelegate> m_delegate;
    std::shared_ptr<TlsStream> m_stream;
    CastFrameReader m_reader;
};

}  // namespace plat::cast
