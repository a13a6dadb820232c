/*
 * Streams JPEG pictures to one receiver as a multipart HTTP reply. sendJpgData frames a picture
 * and passes it to takeFrame, which writes it to the client or keeps it until listenerDidAccept
 * brings one. m_isReadyToSend turns false with a frame write and true again when the write is
 * reported done or the client is dropped. The callers' blocks run outside m_owner, after the state
 * has changed. No connection is accepted until setReceiverAddress has named the receiver.
 */
#include "app/sending/ZKMJpegHttpServer.h"

#include <utility>

using plat::net::TcpListener;
using plat::net::TcpSocket;

namespace {

void append(plat::Data& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::shared_ptr<ZKMJpegHttpServer> ZKMJpegHttpServer::create() {
    return std::shared_ptr<ZKMJpegHttpServer>(new ZKMJpegHttpServer());
}

ZKMJpegHttpServer::~ZKMJpegHttpServer() {
    if (m_clientSocket) {
        m_clientSocket->disconnect();
    }
    if (m_listenSocket) {
        m_listenSocket->close();
    }
}

plat::Data ZKMJpegHttpServer::replyHeader() {
    plat::Data header;
    // Ends with the first boundary already written, so that a frame can begin directly with its
    // part headers.
    append(header,
           "HTTP/1.0 200 OK\r\n"
           "Server: LumoraStreamer\r\n"
           "Connection: close\r\n"
           "Max-Age: 0\r\n"
           "Expires: 0\r\n"
           "Cache-Control: no-store, no-cache, must-revalidate, pre-check=0, post-check=0, max-age=0\r\n"
           "Pragma: no-cache\r\n"
           "Content-Type:multipart/x-mixed-replace;boundary=" +
               std::string(kBoundary) +
               "\r\n"
               "\r\n"
               "--" +
               kBoundary + "\r\n");
    return header;
}

plat::Data ZKMJpegHttpServer::frameBuffer(const plat::Data& jpeg) {
    const std::string boundaryLine = std::string("\r\n--") + kBoundary + "\r\n";
    plat::Data buffer;
    buffer.reserve(jpeg.size() + 160);
    append(buffer, "Content-type:image/jpeg\r\nContent-Length:" + std::to_string(jpeg.size()) + "\r\n\r\n");
    buffer.insert(buffer.end(), jpeg.begin(), jpeg.end());
    // The boundary right after the picture tells the receiver that it is complete, without waiting
    // for the next frame. The empty part and second boundary leave the stream where the next
    // frame's part headers belong.
    append(buffer, boundaryLine + "Content-type:image/jpeg\r\n\r\n" + boundaryLine);
    return buffer;
}

void ZKMJpegHttpServer::startOnPort(uint16_t port, ZKCompletionBlock completionBlock, ZKDisconnectBlock disconnect) {
    const auto error = m_owner.run([&] {
        m_isReadyToSend = true;
        m_disconnectBlock = std::move(disconnect);
        if (!m_listenSocket) {
            m_listenSocket = TcpListener::create(weak_from_this(), m_delegateQueue);
        }
        auto failure = m_listenSocket->listen(port);
        if (failure) {
            // Taken back out of the member, so the caller hears of the failure once, here, and a
            // later stop() does not call the block again.
            disconnect = std::exchange(m_disconnectBlock, nullptr);
        }
        return failure;
    });
    if (error) {
        if (disconnect) {
            disconnect(error);
        }
    } else if (completionBlock) {
        completionBlock();
    }
}

uint16_t ZKMJpegHttpServer::port() const {
    return m_owner.run([this] { return m_listenSocket ? m_listenSocket->localPort() : uint16_t(0); });
}

void ZKMJpegHttpServer::sendJpgData(const plat::Data& data) {
    // Framed here, the one copy of the picture; with the queue idle it leaves from the caller's
    // thread, with no worker to wake for it.
    auto frame = frameBuffer(data);
    // The frame is moved only if the lambda runs, so after a refusal it is still whole for the
    // posted change below.
    if (m_owner.queue().trySync([&] { takeFrame(std::move(frame)); })) {
        return;
    }
    update([frame = std::move(frame)](ZKMJpegHttpServer& self) mutable { self.takeFrame(std::move(frame)); });
}

void ZKMJpegHttpServer::takeFrame(plat::Data frame) {
    if (!m_clientSocket) {
        // Only the newest frame waits for a receiver; each one replaces the last. Readiness stays
        // true, so the sender of pictures may go on.
        m_pendingFrame = std::move(frame);
        return;
    }
    writeFrame(std::move(frame));
}

void ZKMJpegHttpServer::writeFrame(plat::Data frame) {
    // Set before the write, so that its completion finds the flag already false.
    m_isReadyToSend = false;
    m_clientSocket->writeDrained(std::move(frame), kWriteTimeout, kFrameTag);
}

bool ZKMJpegHttpServer::isReadyToSend() const {
    return m_owner.run([this] { return m_isReadyToSend; });
}

void ZKMJpegHttpServer::setIsReadyToSend(bool isReadyToSend) {
    update([isReadyToSend](ZKMJpegHttpServer& self) { self.m_isReadyToSend = isReadyToSend; });
}

void ZKMJpegHttpServer::stop() {
    // Both members are emptied in one step, so a second stop() finds nothing to call or close. The
    // block gets no error, unlike after a failed start.
    auto [disconnect, listenSocket] = m_owner.run([this] {
        dropClient();
        return std::pair(std::exchange(m_disconnectBlock, nullptr), std::exchange(m_listenSocket, nullptr));
    });
    if (disconnect) {
        disconnect(std::nullopt);
    }
    if (listenSocket) {
        listenSocket->close();
    }
}

void ZKMJpegHttpServer::setReceiverAddress(const std::string& address) {
    update([address](ZKMJpegHttpServer& self) { self.m_receiverAddress = address; });
}

void ZKMJpegHttpServer::setReadyHandler(ZKReadyHandler handler) {
    update([handler = std::move(handler)](ZKMJpegHttpServer& self) { self.m_readyHandler = handler; });
}

// Returns before the change is made. The weak pointer keeps a queued change from prolonging the
// server's life; once the server is gone the change is dropped.
void ZKMJpegHttpServer::update(std::function<void(ZKMJpegHttpServer&)> change) {
    m_owner.post([weak = weak_from_this(), change = std::move(change)] {
        if (auto self = weak.lock()) {
            change(*self);
        }
    });
}

// Call it within m_owner. It returns true only when a frame was still being written, that is when
// readiness went from false to true, and the caller then calls notifyReady outside. m_clientSocket
// is emptied first, so the closing socket's own report no longer matches.
bool ZKMJpegHttpServer::dropClient() {
    auto client = std::exchange(m_clientSocket, nullptr);
    if (!client) {
        return false;
    }
    client->disconnectLingering(kCloseLinger);
    // A frame write still outstanding on that connection will never complete.
    bool becameReady = !m_isReadyToSend;
    m_isReadyToSend = true;
    return becameReady;
}

void ZKMJpegHttpServer::notifyReady() {
    if (auto handler = m_owner.run([this] { return m_readyHandler; })) {
        handler();
    }
}

void ZKMJpegHttpServer::listenerDidAccept(TcpListener& listener, std::shared_ptr<TcpSocket> socket) {
    const bool becameReady = m_owner.run([&] {
        // Refuses a connection from a listener that stop() has let go, and any peer but the
        // receiver.
        if (&listener != m_listenSocket.get() || m_receiverAddress.empty() ||
            socket->connectedHost() != m_receiverAddress) {
            socket->disconnect();
            return false;
        }
        // A new connection of the receiver replaces the one before it.
        bool ready = dropClient();
        m_clientSocket = socket;
        socket->setDelegate(weak_from_this(), m_delegateQueue);
        socket->write(replyHeader(), kWriteTimeout, kHeaderTag);
        if (m_pendingFrame) {
            auto frame = std::exchange(m_pendingFrame, std::nullopt);
            writeFrame(std::move(*frame));
            // The waiting frame has made the server busy again, so the ready handler is left to
            // socketDidWrite.
            ready = false;
        }
        return ready;
    });
    if (becameReady) {
        notifyReady();
    }
}

void ZKMJpegHttpServer::socketDidWrite(TcpSocket& socket, long tag) {
    const bool current = m_owner.run([&] {
        // The reply header and writes on a replaced socket do not count: only a frame finished on
        // the current client makes the server ready.
        if (tag != kFrameTag || &socket != m_clientSocket.get()) {
            return false;
        }
        m_isReadyToSend = true;
        return true;
    });
    if (current) {
        notifyReady();
    }
}

void ZKMJpegHttpServer::socketDidDisconnect(TcpSocket& socket, const std::optional<plat::Error>& /*error*/) {
    // The late report of a replaced socket must not drop its successor.
    const bool becameReady = m_owner.run([&] { return &socket == m_clientSocket.get() && dropClient(); });
    if (becameReady) {
        notifyReady();
    }
}
