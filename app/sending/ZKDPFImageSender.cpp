/*
 * Talks to a projector over one TCP connection: it frames and writes commands, reads the answers
 * and reports events to the application delegate on the main queue. Connection state is changed on
 * m_owner, while reads, finished writes and disconnects are handled on m_aQueue, so they keep
 * their order. Pictures pass through the buffer controller and PCM through the audio consumer, and
 * both end in sendPicoCommand, which posts to m_owner. Reading alternates between an 8-byte prefix
 * and the command it announces. The consumers start on connect for protocol version "1", otherwise
 * once the projector accepts a split request.
 */
#include "app/sending/ZKDPFImageSender.h"

#include "app/receivers/ZKProjectorDevice.h"
#include "app/sending/ZKBufferController.h"
#include "app/sending/ZKDPFAudioConsumer.h"
#include "app/sending/ZKMediaStreamingFileDataSource.h"
#include "app/sending/ZKMediaStreamingHTTPDataSource.h"
#include "app/sending/ZKPicoAudio.h"
#include "app/sending/ZKPicoByteOrder.h"
#include "app/sending/ZKPicoHeartbeat.h"
#include "app/sending/ZKPicoImage.h"
#include "app/sending/ZKPicoMediaStreamingCommand.h"
#include "app/sending/ZKPicoMediaStreamingDataBlock.h"
#include "app/sending/ZKPicoNotification.h"
#include "app/sending/ZKPicoQueryInfoCommand.h"
#include "app/sending/ZKPicoSetDataCommand.h"
#include "platform/core/Guarded.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/net/SocketError.h"

#include <utility>

namespace {

// Two 32-bit numbers, 4 + 4 bytes: the frame's sequence number, then the length of the command
// that follows.
constexpr size_t kPrefixLength = 8;

using plat::net::TcpSocket;

// The tag comes back when the write is done. didWrite acts on pictures and media data blocks only,
// so a command that falls through to kCommandTag finishes silently.
long writeTagFor(const ZKPicoCommand& command) {
    if (dynamic_cast<const ZKPicoImage*>(&command)) {
        return ZKDPFImageSender::kImageTag;
    }
    if (dynamic_cast<const ZKPicoMediaStreamingDataBlock*>(&command)) {
        return ZKDPFImageSender::kMediaDataTag;
    }
    if (dynamic_cast<const ZKPicoHeartbeat*>(&command)) {
        return ZKDPFImageSender::kHeartbeatTag;
    }
    if (dynamic_cast<const ZKPicoAudio*>(&command)) {
        return ZKDPFImageSender::kAudioTag;
    }
    return ZKDPFImageSender::kCommandTag;
}

// Owns the session's sender: it stays alive until another takes its place or the session ends,
// even if nobody else holds it.
plat::Guarded<std::shared_ptr<ZKDPFImageSender>> g_currentSessionSender;

}  // namespace

// The delegate link and the audio consumer need a weak pointer to the sender, which exists only
// once a shared_ptr owns it. That is why they are set here and not in the constructor; m_audio is
// null until then.
std::shared_ptr<ZKDPFImageSender> ZKDPFImageSender::create(uint16_t port) {
    std::shared_ptr<ZKDPFImageSender> sender(new ZKDPFImageSender(port));
    sender->m_bufferController->setDelegate(sender);
    sender->m_audio = ZKDPFAudioConsumer::create(sender);
    return sender;
}

ZKDPFImageSender::ZKDPFImageSender(uint16_t port) : m_port(port), m_bufferController(ZKBufferController::create()) {}

ZKDPFImageSender::~ZKDPFImageSender() {
    // Nothing else reaches the sender now: its fields are used without its queue, which may be the
    // one running this.
    m_audio->stop(true);
    m_bufferController->setStopThread(true);
    if (m_fileDataSource || m_httpDataSource) {
        // Written directly: sendPicoCommand would post a block with a weak pointer that can no
        // longer be locked, and the stop command would be dropped.
        writeFramed(ZKPicoMediaStreamingCommand::stopMediaStreamingCommand());
        if (m_fileDataSource) {
            m_fileDataSource->stopReadingFile();
            m_socketSemaphore.signal();
        }
        endStream(m_fileDataSource, m_mediaStreamingDelegate);
    }
    m_heartbeatTimer.reset();
    if (m_tcpSocket) {
        // The delegate is cleared before the close, so the socket does not report to a sender that
        // is going away.
        m_tcpSocket->setDelegate({}, m_delegateQueue);
        m_tcpSocket->disconnect();
    }
}

// Runs a change on the sender's queue, after those posted before it. The block holds the sender
// weakly, so a waiting change does not keep it alive and is dropped once it is gone.
void ZKDPFImageSender::update(std::function<void(ZKDPFImageSender&)> change) {
    m_owner.post([weak = weak_from_this(), change = std::move(change)] {
        if (auto self = weak.lock()) {
            change(*self);
        }
    });
}

// Connection and writer

void ZKDPFImageSender::connectToProjector(std::shared_ptr<ZKProjectorDevice> projector) {
    // The test for a socket and the creation of a new one are one step on the queue, so of two
    // simultaneous calls only one gets a socket to connect. m_tcpSocket stays set until
    // didDisconnect takes it out, so a new connection is possible only after that.
    auto socket = m_owner.run([&]() -> std::shared_ptr<TcpSocket> {
        if (m_tcpSocket) {
            return nullptr;
        }
        m_tcpSocket = TcpSocket::create(weak_from_this(), m_delegateQueue);
        m_mainProjector = projector;
        return m_tcpSocket;
    });
    if (!socket) {
        plat::logDebug("ZKDPFImageSender: already connected or connecting; the new connection is ignored");
        return;
    }
    // A missing projector or address gives an empty host, which is passed on to the socket like
    // any other.
    const std::string host = projector ? projector->ipAddress().value_or("") : "";
    if (auto error = socket->connect(host, m_port, kConnectTimeout)) {
        // Refused at once: end it like any other failed connection.
        m_aQueue.async([weak = weak_from_this(), error = *error] {
            if (auto self = weak.lock()) {
                self->didDisconnect(error);
            }
        });
    }
}

void ZKDPFImageSender::disconnect() {
    // Waits for the commands handed over before, so that they are written even when the sender is
    // let go right after; the socket's close then lets them leave.
    m_owner.run([this] {
        if (m_tcpSocket) {
            m_tcpSocket->disconnect();
        }
    });
}

std::shared_ptr<ZKProjectorDevice> ZKDPFImageSender::connectedProjector() const {
    return m_owner.run([this] { return m_mainProjector; });
}

// The command is turned into bytes on the caller's thread, so it need not outlive the call. Only
// the framing and the write wait for the sender's queue.
void ZKDPFImageSender::sendPicoCommand(const ZKPicoCommand& command) {
    update([bytes = command.data(), tag = writeTagFor(command)](ZKDPFImageSender& self) mutable {
        self.writeFramed(std::move(bytes), tag);
    });
}

void ZKDPFImageSender::writeFramed(const ZKPicoCommand& command) {
    writeFramed(command.data(), writeTagFor(command));
}

// Runs on the sender's queue, or in the destructor. Prefix and command are queued back to back
// there, so no other frame can come between them. With m_sequence at 5, a 300-byte command gets
// the prefix 5, 300 (the 8 prefix bytes are not counted) and the next frame carries 6. Without a
// socket nothing is written, yet the number still advances.
void ZKDPFImageSender::writeFramed(plat::Data bytes, long tag) {
    plat::Data prefix;
    prefix.reserve(kPrefixLength);
    ZKPicoByteOrder::appendU32(prefix, m_sequence);
    ZKPicoByteOrder::appendU32(prefix, uint32_t(bytes.size()));
    if (m_tcpSocket) {
        m_tcpSocket->write(std::move(prefix), TcpSocket::kNoTimeout, kPrefixTag);
        if (tag == kImageTag) {
            // A picture counts as sent once it has left the phone, so that a slow projector gets
            // the newest picture rather than a backlog.
            m_tcpSocket->writeDrained(std::move(bytes), TcpSocket::kNoTimeout, tag);
        } else {
            m_tcpSocket->write(std::move(bytes), TcpSocket::kNoTimeout, tag);
        }
    }
    ++m_sequence;
}

void ZKDPFImageSender::requestForNewSplit(int64_t newSplit, int64_t newPosition) {
    ZKPicoRequest request;
    request.setSplitNumber(newSplit);
    request.setSplitPosition(newPosition);
    sendPicoCommand(request);
}

void ZKDPFImageSender::requestForAutoScreenAssign() {
    requestForNewSplit(0, 0);
}

void ZKDPFImageSender::newRequestLayout(const ZKPicoRequest& request) {
    sendPicoCommand(request);
}

void ZKDPFImageSender::retrieveWebURL(ZKRetrieveWebURLBlock completion) {
    // The block is stored before the query is posted, so the answer cannot arrive ahead of it.
    // There is room for one block: a second call before the answer replaces the first.
    update([completion = std::move(completion)](ZKDPFImageSender& self) { self.m_retrieveWebURLBlock = completion; });
    sendPicoCommand(ZKPicoQueryInfoCommand());
}

// The sender owns the timer and the timer's handler holds the sender only weakly, so neither keeps
// the other alive. Installing again replaces the running timer.
void ZKDPFImageSender::installHeartbeatDispatchTimer() {
    auto timer = std::make_unique<plat::DispatchTimer>(plat::DispatchQueue::global(plat::DispatchQueue::Priority::High),
                                                       kHeartbeatInterval, [weak = weak_from_this()] {
                                                           if (auto self = weak.lock()) {
                                                               self->sendPicoCommand(ZKPicoHeartbeat());
                                                           }
                                                       });
    timer->start();
    // Timers are let go off the sender's queue: one may wait for its handler to finish.
    auto replaced = m_owner.run([&] { return std::exchange(m_heartbeatTimer, std::move(timer)); });
}

void ZKDPFImageSender::releaseHeartbeatDispatchTimer() {
    // The timer is moved into a local variable, so it is destroyed here on the caller's thread and
    // not on the sender's queue.
    auto released = m_owner.run([this] { return std::move(m_heartbeatTimer); });
}

// Socket callbacks

bool ZKDPFImageSender::isCurrentSocket(const TcpSocket& socket) const {
    // Compares identity, not address or port. Once didDisconnect has taken the socket out, late
    // reports from it no longer match.
    return m_owner.run([&] { return m_tcpSocket.get() == &socket; });
}

void ZKDPFImageSender::socketDidConnect(TcpSocket& socket, const std::string&, uint16_t) {
    if (!isCurrentSocket(socket)) {
        return;
    }
    // Nothing is being written on a new connection, so the first picture need not wait for a
    // finished write.
    m_readyToSendImage = true;
    const auto projector = connectedProjector();
    // A version "1" projector gets pictures and sound at once, and no read is started for it. For
    // the others the reader starts first and the phone's name is sent; their consumers wait for an
    // accepted request in processZKPicoRequest.
    if (projector && projector->protocolVersion() == "1") {
        startConsumerThreads();
    } else {
        readPrefix();
        ZKPicoSetDataCommand setData;
        setData.setHostname(plat::DeviceInfo::shared().deviceName());
        sendPicoCommand(setData);
    }
    tellApplicationDelegate(&ZKDPFImageSenderApplicationDelegate::respondsToProjectConnectStatus,
                            [](auto& delegate, const auto& self) { delegate.projectConnectStatus(true, self); });
    installHeartbeatDispatchTimer();
}

void ZKDPFImageSender::socketDidRead(TcpSocket&, const plat::Data& data, long tag) {
    // The bytes are copied into the block, as the reference is only good during the callback. The
    // serial order of this queue matters: the prefix must be handled before the command it
    // announces.
    m_aQueue.async([weak = weak_from_this(), data, tag] {
        if (auto self = weak.lock()) {
            self->didRead(data, tag);
        }
    });
}

void ZKDPFImageSender::socketDidWrite(TcpSocket&, long tag) {
    if (tag != kImageTag && tag != kMediaDataTag) {
        return;  // nothing to do for the other writes: no trip to the work queue
    }
    m_aQueue.async([weak = weak_from_this(), tag] {
        if (auto self = weak.lock()) {
            self->didWrite(tag);
        }
    });
}

void ZKDPFImageSender::socketDidDisconnect(TcpSocket& socket, const std::optional<plat::Error>& error) {
    // After what was read before it: a split accepted there starts the consumers this stops.
    m_aQueue.async([weak = weak_from_this(), ended = socket.weak_from_this(), error] {
        auto self = weak.lock();
        auto socket = ended.lock();
        // Tested when the block runs, not when it is queued: if didDisconnect has already run for
        // this socket, a second report ends nothing twice.
        if (self && socket && self->isCurrentSocket(*socket)) {
            self->didDisconnect(error);
        }
    });
}

// Reader

void ZKDPFImageSender::readPrefix() {
    read(kPrefixLength, kReadPrefixTag);
}

// Asks for exactly this many bytes without a time limit; the tag tells didRead what they are. With
// no socket the request is dropped and the reading ends there.
void ZKDPFImageSender::read(size_t length, long tag) {
    update([length, tag](ZKDPFImageSender& self) {
        if (self.m_tcpSocket) {
            self.m_tcpSocket->readToLength(length, TcpSocket::kNoTimeout, tag);
        }
    });
}

// One step of the reader. A prefix leads to a read of the command, and a command leads to a read
// of the next prefix, so each path that goes on must ask for exactly one read. For example, a
// prefix of 7, 40 asks for 40 bytes, and after those for 8 again.
void ZKDPFImageSender::didRead(const plat::Data& data, long tag) {
    if (tag == kReadPrefixTag) {
        if (data.size() != kPrefixLength) {
            plat::log("ZKDPFImageSender: incomplete frame prefix; reading stops");
            return;
        }
        // The length starts at byte 4; the sequence number before it is not checked.
        const uint32_t length = ZKPicoByteOrder::readU32(data, 4);
        if (length > kMaxCommandLength) {
            plat::logf("ZKDPFImageSender: the receiver announced a command of %u bytes; disconnecting", length);
            // The reason is stored before the close, because the socket may report its end without
            // an error. didDisconnect then hands this one to the delegate.
            update([](ZKDPFImageSender& self) {
                self.m_readError = plat::net::socketError(plat::net::SocketErrorCode::ReadMaxedOut);
            });
            disconnect();
            return;
        }
        // An empty command has no body to read, so the reader goes straight to the next prefix.
        if (length == 0) {
            plat::logDebug("ZKDPFImageSender: empty command skipped");
            readPrefix();
            return;
        }
        read(length, kReadCommandTag);
        return;
    }
    if (tag == kReadCommandTag) {
        // A short command is skipped whole. Its bytes have been consumed already, so the next read
        // still starts at a prefix.
        if (data.size() < ZKPicoCommand::kHeaderLength) {
            plat::logf("ZKDPFImageSender: command of %zu bytes is shorter than its header; skipped", data.size());
        } else {
            processZKPicoCommand(ZKPicoCommand::fromData(data), data);
        }
        readPrefix();
    }
}

void ZKDPFImageSender::didWrite(long tag) {
    if (tag == kImageTag) {
        // The flag is raised before the buffer controller is told, so that it finds the sender
        // ready when it acts on the news.
        m_readyToSendImage = true;
        m_bufferController->delegateDidBecomeReady();
    } else if (tag == kMediaDataTag) {
        // One signal for each data block written, which lets the media stream continue with the
        // next.
        m_socketSemaphore.signal();
    }
}

// Ends a connection on the work queue. The producers (media stream, heartbeat, consumers) are
// stopped first, then socket and projector are taken out together, which allows a new
// connectToProjector. The delegate hears of it last, when the state is already clear.
void ZKDPFImageSender::didDisconnect(const std::optional<plat::Error>& socketError) {
    const std::optional<plat::Error> error = m_owner.run([&] {
        auto readError = std::exchange(m_readError, std::nullopt);
        // The socket's own error wins; the reader's is used only if the socket gave none. Taking
        // m_readError out keeps it from showing up in a later connection's end.
        return socketError ? socketError : readError;
    });
    stopMediaStreaming();
    releaseHeartbeatDispatchTimer();
    m_bufferController->setStopThread(true);
    m_bufferController->removeAllBuffer();
    m_bufferController->stopThreadGracefully();
    m_audio->stop(true);
    // Frees a media reader that waits for a block to be written, as that write may never finish
    // now.
    m_socketSemaphore.signal();
    auto [socket, projector] =
        m_owner.run([this] { return std::pair(std::move(m_tcpSocket), std::move(m_mainProjector)); });
    if (socket) {
        socket->setDelegate({}, m_delegateQueue);
    }
    // Emptied a second time, for pictures and PCM that were queued while the consumers were
    // stopping.
    m_bufferController->removeAllBuffer();
    m_audio->removeAll();
    // A refused connection gets two reports, in this order: the failed connect status, then the
    // disconnect. Other errors give only the second.
    if (plat::net::socketFailure(error) == plat::net::SocketFailure::Refused) {
        tellApplicationDelegate(&ZKDPFImageSenderApplicationDelegate::respondsToProjectConnectStatus,
                                [](auto& delegate, const auto& self) { delegate.projectConnectStatus(false, self); });
    }
    tellApplicationDelegate(
        &ZKDPFImageSenderApplicationDelegate::respondsToProjectorDidDisconnect,
        [error](auto& delegate, const auto& self) { delegate.projectorDidDisconnect(self, error); });
}

// Received commands

void ZKDPFImageSender::processZKPicoCommand(const ZKPicoCommand& command, const plat::Data& rawData) {
    // The header alone picks the type, and the complete bytes are then parsed again as that type.
    // Commands with another tag are ignored.
    if (command.hasTag(ZKPicoTag::PICO_REQUEST)) {
        processZKPicoRequest(ZKPicoRequest::fromData(rawData));
    } else if (command.hasTag(ZKPicoTag::PICO_NOTIFICATION)) {
        processZKPicoNotification(ZKPicoNotification::fromData(rawData));
    } else if (command.hasTag(ZKPicoTag::PICO_AV_STREAM_CMD)) {
        processZKPicoMediaStreamingCommand(ZKPicoMediaStreamingCommand::fromData(rawData));
    } else if (command.hasTag(ZKPicoTag::PICO_QUERY_INFO)) {
        processZKQueryInfoCommand(ZKPicoQueryInfoCommand::fromData(rawData), rawData);
    }
}

void ZKDPFImageSender::processZKPicoRequest(const ZKPicoRequest& request) {
    // A refusal changes nothing here and is only passed on, with false. The consumers are started
    // only by an accepted request.
    if (!request.isSplitRequestAccept()) {
        tellApplicationDelegate(
            &ZKDPFImageSenderApplicationDelegate::respondsToProjectorRequest,
            [request](auto& delegate, const auto& self) { delegate.projectorRequest(request, false, self); });
        return;
    }
    // The cached picture goes out directly, without waiting for the consumers or for a new
    // picture.
    resendLatestPicture();
    if (auto projector = connectedProjector()) {
        projector->setSplit(uint16_t(request.splitNumber()));
        projector->setPosition(uint16_t(request.splitPosition()));
    }
    tellApplicationDelegate(
        &ZKDPFImageSenderApplicationDelegate::respondsToProjectorRequest,
        [request](auto& delegate, const auto& self) { delegate.projectorRequest(request, true, self); });
    startConsumerThreads();
}

void ZKDPFImageSender::processZKPicoNotification(const ZKPicoNotification& notification) {
    // The notification carries the split and position to ask for: data1 4 and data2 2 give a
    // request for position 2 of split 4. The consumers are not touched until the projector
    // accepts.
    auto requestAgain = [&] {
        resendLatestPicture();
        requestForNewSplit(notification.data1(), notification.data2());
    };
    switch (static_cast<ZKPicoNotificationType>(notification.notificationType())) {
        case ZKPicoNotificationType::NOTIFICATION_PLEASE_TRY:
            requestAgain();
            tellApplicationDelegate(&ZKDPFImageSenderApplicationDelegate::respondsToProjectorDidNotifyToStart,
                                    [](auto& delegate, const auto& self) { delegate.projectorDidNotifyToStart(self); });
            break;
        case ZKPicoNotificationType::NOTIFICATION_STOP_STREAM:
            // Without a wake, the consumers may still handle what wakes them next. The connection
            // stays open, and a later accepted request starts them again.
            stopConsumers(false);
            tellApplicationDelegate(&ZKDPFImageSenderApplicationDelegate::respondsToProjectorDidNotifyToStop,
                                    [](auto& delegate, const auto& self) { delegate.projectorDidNotifyToStop(self); });
            break;
        case ZKPicoNotificationType::NOTIFICATION_CHANGE_STREAM:
            requestAgain();
            break;
        case ZKPicoNotificationType::NOTIFICATION_DISCONNECT:
            // Only the media stream is stopped here. The socket is left open, and what follows is
            // up to the delegate.
            stopMediaStreaming();
            tellApplicationDelegate(
                &ZKDPFImageSenderApplicationDelegate::respondsToProjectorDidNotifyToDisconnect,
                [](auto& delegate, const auto& self) { delegate.projectorDidNotifyToDisconnect(self); });
            break;
        default:
            break;
    }
}

void ZKDPFImageSender::processZKQueryInfoCommand(const ZKPicoQueryInfoCommand& command, const plat::Data&) {
    // Taken out as it is read, so the block runs once at most; an answer that nobody waits for is
    // ignored.
    auto completion = m_owner.run([this] { return std::exchange(m_retrieveWebURLBlock, nullptr); });
    if (completion) {
        m_aQueue.async([completion = std::move(completion), webURL = command.webURL()] { completion(webURL); });
    }
}

// Pictures and PCM

void ZKDPFImageSender::sendImage(const plat::Image& image) {
    // An image that cannot be encoded is dropped without a report.
    if (auto jpeg = plat::encodeJPEG(image, kJPEGQuality)) {
        sendImageWithData(std::move(*jpeg));
    }
}

void ZKDPFImageSender::sendImageWithData(plat::Data jpeg) {
    // The picture is not written here: the controller calls sendData when it is this picture's
    // turn.
    m_bufferController->sendData(std::move(jpeg));
}

void ZKDPFImageSender::whenReadyForImage(std::function<void()> ready) {
    m_bufferController->whenEmpty(std::move(ready));
}

void ZKDPFImageSender::sendData(const std::shared_ptr<const plat::Data>& data) {
    // Lowered before the command is posted. The other way round, a fast write could raise the flag
    // first and this line would lower it again, leaving the sender waiting for a write that is
    // already done.
    m_readyToSendImage = false;
    sendPicoCommand(ZKPicoImage(*data));
}

void ZKDPFImageSender::sendPicoCommandEX(const plat::Data& jpeg) {
    // Bypasses the buffer controller and leaves the ready flag alone. The write still has the
    // picture tag, so didWrite runs for it as well.
    sendPicoCommand(ZKPicoImage(jpeg));
}

void ZKDPFImageSender::resendLatestPicture() {
    // Nothing is sent when no picture has been cached yet.
    if (auto latest = m_bufferController->cachePicoImage()) {
        sendPicoCommandEX(*latest);
    }
}

void ZKDPFImageSender::sendPCMData(plat::Data pcm) {
    m_audio->sendPCMData(std::move(pcm));
}

void ZKDPFImageSender::startConsumerThreads() {
    m_bufferController->startConsumerThreads();
    m_audio->startConsumerThread();
}

// Drops the waiting pictures and PCM in both cases; wake decides whether blocked consumers are
// woken to end now or end after their next wake-up.
void ZKDPFImageSender::stopConsumers(bool wake) {
    m_bufferController->setStopThread(true);
    m_bufferController->removeAllBuffer();
    if (wake) {
        m_bufferController->stopThreadGracefully();
    }
    m_audio->stop(wake);
}

// Delegates and the current session

std::weak_ptr<ZKDPFImageSenderApplicationDelegate> ZKDPFImageSender::applicationDelegate() const {
    return m_owner.run([this] { return m_applicationDelegate; });
}

void ZKDPFImageSender::setApplicationDelegate(std::weak_ptr<ZKDPFImageSenderApplicationDelegate> delegate) {
    update([delegate = std::move(delegate)](ZKDPFImageSender& self) { self.m_applicationDelegate = delegate; });
}

// The delegate is looked up now but asked on the main queue, where it may be gone already. The
// block holds the sender strongly, so it outlives the call; shared_from_this also means that the
// destructor must not use this method.
void ZKDPFImageSender::tellApplicationDelegate(
    bool (ZKDPFImageSenderApplicationDelegate::*responds)() const,
    std::function<void(ZKDPFImageSenderApplicationDelegate&, const std::shared_ptr<ZKDPFImageSender>&)> call) {
    plat::DispatchQueue::main().async(
        [delegate = applicationDelegate(), self = shared_from_this(), responds, call = std::move(call)] {
            auto target = delegate.lock();
            if (target && ((*target).*responds)()) {
                call(*target, self);
            }
        });
}

// The replaced sender is not disconnected explicitly. If this was its last owner, its destructor
// closes the connection.
void ZKDPFImageSender::beginSessionWithSender(std::shared_ptr<ZKDPFImageSender> sender) {
    // The one replaced goes outside the lock.
    g_currentSessionSender.exchange(std::move(sender));
}

void ZKDPFImageSender::endCurrentSession() {
    if (auto sender = g_currentSessionSender.exchange(nullptr)) {
        // Cleared before the close, so the old delegate is not told of a disconnect that the
        // application itself asked for.
        sender->setApplicationDelegate({});
        sender->disconnect();
    }
}

std::shared_ptr<ZKDPFImageSender> ZKDPFImageSender::currentSessionSender() {
    return g_currentSessionSender.get();
}

bool ZKDPFImageSender::isCurrentlyAbleToSend() {
    // True as soon as a session has a sender, whether or not its connection is up.
    return currentSessionSender() != nullptr;
}

void ZKDPFImageSender::resetForTesting() {
    g_currentSessionSender.exchange(nullptr);
}
