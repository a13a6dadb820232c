#pragma once
// TLS over one of our TCP sockets. OpenSSL works on memory buffers: the socket reads whole TLS
// records (a 5-byte header, then its body) and writes what OpenSSL produces, so every step runs
// on the delegate's queue, which must be serial (the main queue or a serial queue).
//
// The client side accepts any certificate: Cast devices present self-signed certificates that no
// authority vouches for. The server side (the tests' fake receiver) takes a PEM certificate and key.
//
// The delegate hears once that the handshake finished, then the plaintext as it arrives, and once
// that the stream ended: with no error after close(), else with the reason. close() sends the
// close_notify alert after what was written, without waiting for the peer's, then closes the
// connection; a peer's close_notify ends the stream as closed by the peer.

#include "platform/core/DispatchQueue.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace plat::net {
class TcpSocket;
}

namespace plat::cast {

class TlsStream;

class TlsStreamDelegate {
public:
    virtual ~TlsStreamDelegate() = default;
    virtual void tlsStreamDidConnect(TlsStream& /*stream*/) {}
    virtual void tlsStreamDidRead(TlsStream& /*stream*/, const uint8_t* /*bytes*/, size_t /*length*/) {}
    virtual void tlsStreamDidDisconnect(TlsStream& /*stream*/, const std::optional<Error>& /*error*/) {}
};

class TlsStream {
public:
    // Connects to `host` (an address literal) as a client; failures arrive through the delegate.
    static std::shared_ptr<TlsStream> connect(const std::string& host, uint16_t port, double timeout,
                                              std::weak_ptr<TlsStreamDelegate> delegate, DispatchQueue queue);
    // Serves TLS on an accepted connection.
    static std::shared_ptr<TlsStream> accept(std::shared_ptr<net::TcpSocket> socket, const std::string& certificatePem,
                                             const std::string& privateKeyPem,
                                             std::weak_ptr<TlsStreamDelegate> delegate, DispatchQueue queue);
    ~TlsStream();
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    // Plaintext; written once the handshake is done when called before.
    void write(const Data& plaintext);
    void close();
    bool isConnected() const;
    std::string peerHost() const;

    class Impl;

private:
    TlsStream() = default;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace plat::cast
