#pragma once
// The one-client motion-JPEG server a receiver pulls the phone's picture from. Every accepted
// connection from the receiver's address gets the reply header at once and then one multipart
// part per frame; nothing is ever read. The newest connection replaces the one being served, and
// a connection from any other address is closed without a byte. With no receiver address set, no
// connection is served.
//
// One frame write is outstanding at a time: isReadyToSend() is false from sendJpgData() until that
// frame has left the phone (not merely the server: a slow receiver must not fall behind by what
// the system's send buffer holds) or the client goes away, and the ready handler runs (after
// the server's own block, on a socket callback) each time it turns true again. Frames handed over
// while no client is connected wait, the newest only, for the next client.

#include "platform/core/DispatchQueue.h"
#include "platform/core/SerialOwner.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/net/TcpListener.h"
#include "platform/net/TcpSocket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ZKMJpegHttpServer : public plat::net::TcpListenerDelegate,
                          public plat::net::TcpSocketDelegate,
                          public std::enable_shared_from_this<ZKMJpegHttpServer> {
public:
    using ZKCompletionBlock = std::function<void()>;
    using ZKDisconnectBlock = std::function<void(const std::optional<plat::Error>&)>;
    using ZKReadyHandler = std::function<void()>;

    static constexpr double kWriteTimeout = 10.0;
    static constexpr long kHeaderTag = 10;
    static constexpr long kFrameTag = 1001;
    // A dropped receiver still reads what was sent; its unread request must not reset the stream.
    static constexpr double kCloseLinger = 2.0;
    static constexpr const char* kBoundary = "lumoramjpegstreamer";

    static std::shared_ptr<ZKMJpegHttpServer> create();
    ~ZKMJpegHttpServer() override;
    ZKMJpegHttpServer(const ZKMJpegHttpServer&) = delete;
    ZKMJpegHttpServer& operator=(const ZKMJpegHttpServer&) = delete;

    // Exactly one of the blocks runs, on the calling thread, before this returns.
    void startOnPort(uint16_t port, ZKCompletionBlock completionBlock, ZKDisconnectBlock disconnect);
    // The listening port; 0 when not listening.
    uint16_t port() const;
    void sendJpgData(const plat::Data& data);
    bool isReadyToSend() const;
    void setIsReadyToSend(bool isReadyToSend);
    void stop();

    // The only address served; set by the owner before starting.
    void setReceiverAddress(const std::string& address);
    void setReadyHandler(ZKReadyHandler handler);

    // The bytes that open every stream, and the one write that carries a frame.
    static plat::Data replyHeader();
    static plat::Data frameBuffer(const plat::Data& jpeg);

    void listenerDidAccept(plat::net::TcpListener& listener, std::shared_ptr<plat::net::TcpSocket> socket) override;
    void socketDidWrite(plat::net::TcpSocket& socket, long tag) override;
    void socketDidDisconnect(plat::net::TcpSocket& socket, const std::optional<plat::Error>& error) override;

private:
    ZKMJpegHttpServer() = default;
    // Runs `change` on the server's queue later; nothing once the server is gone.
    void update(std::function<void(ZKMJpegHttpServer&)> change);
    // On the server's queue. A framed picture: written to the current client, or kept for the next.
    void takeFrame(plat::Data frame);
    // On the server's queue. Starts the write of a framed picture to the current client.
    void writeFrame(plat::Data frame);
    // On the server's queue. Drops the client; true when that made the server ready again.
    bool dropClient();
    void notifyReady();

    plat::DispatchQueue m_delegateQueue{plat::DispatchQueue::global()};
    const plat::SerialOwner m_owner{"ZKMJpegHttpServer"};  // owns everything below
    std::shared_ptr<plat::net::TcpListener> m_listenSocket;
    std::shared_ptr<plat::net::TcpSocket> m_clientSocket;
    std::optional<plat::Data> m_pendingFrame;  // framed
    bool m_isReadyToSend = false;
    ZKDisconnectBlock m_disconnectBlock;
    std::string m_receiverAddress;
    ZKReadyHandler m_readyHandler;
};
