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
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/net/SocketError.h"

#include <utility>

namespace {

constexpr size_t kPrefixLength = 8;

using plat::net::TcpSocket;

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

std::mutex g_sessionLock;
std::shared_ptr<ZKDPFImageSender> g_currentSessionSender;  // guarded by g_sessionLock

}  // namespace

std::shared_ptr<ZKDPFImageSender> ZKDPFImageSender::create(uint16_t port) {
    std::shared_ptr<ZKDPFImageSender> sender(new ZKDPFImageSender(port));
    sender->m_bufferController->setDelegate(sender);
    sender->m_audio = ZKDPFAudioConsumer::create(sender);
    return sender;
}

ZKDPFImageSender::ZKDPFImageSender(uint16_t port) : m_port(port), m_bufferController(ZKBufferController::create()) {}

ZKDPFImageSender::~ZKDPFImageSender() {
    m_audio->stop(true);
    m_bufferController->setStopThread(true);
    stopMediaStreaming(false);
    releaseHeartbeatDispatchTimer();
    std::shared_ptr<TcpSocket> socket;
    {
        std::lock_guard socketLock(m_socketLock);
        socket = std::move(m_tcpSocket);
    }
    if (socket) {
        socket->setDelegate({}, m_delegateQueue);
        socket->disconnect();
    }
    m_applicationDelegate.reset();
    m_mediaStreamingDelegate.reset();
}

// Connection and writer

void ZKDPFImageSender::connectToProjector(std::shared_ptr<ZKProjectorDevice> projector) {
    std::shared_ptr<TcpSocket> socket;
    {
        std::lock_guard socketLock(m_socketLock);
        if (m_tcpSocket) {
            plat::log("ZKDPFImageSender: already connected or connecting; the new connection is ignored");
            return;
        }
        m_tcpSocket = TcpSocket::create(weak_from_this(), m_delegateQueue);
        m_mainProjector = projector;
        socket = m_tcpSocket;
    }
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
    std::shared_ptr<TcpSocket> socket;
    {
        std::lock_guard socketLock(m_socketLock);
        socket = m_tcpSocket;
    }
    if (socket) {
        socket->disconnect();
    }
}

std::shared_ptr<ZKProjectorDevice> ZKDPFImageSender::connectedProjector() const {
    std::lock_guard socketLock(m_socketLock);
    return m_mainProjector;
}

void ZKDPFImageSender::sendPicoCommand(const ZKPicoCommand& command) {
    plat::Data bytes = command.data();
    const long tag = writeTagFor(command);
    plat::Data prefix;
    prefix.reserve(kPrefixLength);
    std::lock_guard socketLock(m_socketLock);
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
    {
        std::lock_guard lock(m_lock);
        m_retrieveWebURLBlock = std::move(completion);
    }
    sendPicoCommand(ZKPicoQueryInfoCommand());
}

void ZKDPFImageSender::installHeartbeatDispatchTimer() {
    auto timer = std::make_unique<plat::DispatchTimer>(plat::DispatchQueue::global(plat::DispatchQueue::Priority::High),
                                                       kHeartbeatInterval, [weak = weak_from_this()] {
                                                           if (auto self = weak.lock()) {
                                                               self->sendPicoCommand(ZKPicoHeartbeat());
                                                           }
                                                       });
    timer->start();
    // Timers are let go with no lock held: one may wait for its handler to finish.
    std::unique_ptr<plat::DispatchTimer> replaced;
    {
        std::lock_guard lock(m_lock);
        replaced = std::exchange(m_heartbeatTimer, std::move(timer));
    }
}

void ZKDPFImageSender::releaseHeartbeatDispatchTimer() {
    std::unique_ptr<plat::DispatchTimer> released;
    {
        std::lock_guard lock(m_lock);
        released = std::move(m_heartbeatTimer);
    }
}

// Socket callbacks

bool ZKDPFImageSender::isCurrentSocket(const TcpSocket& socket) const {
    std::lock_guard socketLock(m_socketLock);
    return m_tcpSocket.get() == &socket;
}

void ZKDPFImageSender::socketDidConnect(TcpSocket& socket, const std::string&, uint16_t) {
    if (!isCurrentSocket(socket)) {
        return;
    }
    m_readyToSendImage = true;
    const auto projector = connectedProjector();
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
        if (self && socket && self->isCurrentSocket(*socket)) {
            self->didDisconnect(error);
        }
    });
}

// Reader

void ZKDPFImageSender::readPrefix() {
    std::lock_guard socketLock(m_socketLock);
    if (m_tcpSocket) {
        m_tcpSocket->readToLength(kPrefixLength, TcpSocket::kNoTimeout, kReadPrefixTag);
    }
}

void ZKDPFImageSender::didRead(const plat::Data& data, long tag) {
    if (tag == kReadPrefixTag) {
        if (data.size() != kPrefixLength) {
            plat::log("ZKDPFImageSender: incomplete frame prefix; reading stops");
            return;
        }
        const uint32_t length = ZKPicoByteOrder::readU32(data, 4);
        if (length > kMaxCommandLength) {
            plat::logf("ZKDPFImageSender: the receiver announced a command of %u bytes; disconnecting", length);
            {
                std::lock_guard lock(m_lock);
                m_readError = plat::net::socketError(plat::net::SocketErrorCode::ReadMaxedOut);
            }
            disconnect();
            return;
        }
        if (length == 0) {
            plat::log("ZKDPFImageSender: empty command skipped");
            readPrefix();
            return;
        }
        std::lock_guard socketLock(m_socketLock);
        if (m_tcpSocket) {
            m_tcpSocket->readToLength(length, TcpSocket::kNoTimeout, kReadCommandTag);
        }
        return;
    }
    if (tag == kReadCommandTag) {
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
        m_readyToSendImage = true;
        m_bufferController->delegateDidBecomeReady();
    } else if (tag == kMediaDataTag) {
        m_socketSemaphore.signal();
    }
}

void ZKDPFImageSender::didDisconnect(const std::optional<plat::Error>& socketError) {
    std::optional<plat::Error> error = socketError;
    {
        std::lock_guard lock(m_lock);
        if (!error) {
            error = std::exchange(m_readError, std::nullopt);
        }
    }
    stopMediaStreaming();
    releaseHeartbeatDispatchTimer();
    m_bufferController->setStopThread(true);
    m_bufferController->removeAllBuffer();
    m_bufferController->stopThreadGracefully();
    m_audio->stop(true);
    m_socketSemaphore.signal();
    std::shared_ptr<TcpSocket> socket;
    {
        std::lock_guard socketLock(m_socketLock);
        socket = std::move(m_tcpSocket);
        m_mainProjector.reset();
    }
    if (socket) {
        socket->setDelegate({}, m_delegateQueue);
    }
    m_bufferController->removeAllBuffer();
    m_audio->removeAll();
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
    if (!request.isSplitRequestAccept()) {
        tellApplicationDelegate(
            &ZKDPFImageSenderApplicationDelegate::respondsToProjectorRequest,
            [request](auto& delegate, const auto& self) { delegate.projectorRequest(request, false, self); });
        return;
    }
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
            stopConsumers(false);
            tellApplicationDelegate(&ZKDPFImageSenderApplicationDelegate::respondsToProjectorDidNotifyToStop,
                                    [](auto& delegate, const auto& self) { delegate.projectorDidNotifyToStop(self); });
            break;
        case ZKPicoNotificationType::NOTIFICATION_CHANGE_STREAM:
            requestAgain();
            break;
        case ZKPicoNotificationType::NOTIFICATION_DISCONNECT:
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
    ZKRetrieveWebURLBlock completion;
    {
        std::lock_guard lock(m_lock);
        completion = std::exchange(m_retrieveWebURLBlock, nullptr);
    }
    if (completion) {
        m_aQueue.async([completion = std::move(completion), webURL = command.webURL()] { completion(webURL); });
    }
}

// Pictures and PCM

void ZKDPFImageSender::sendImage(const plat::Image& image) {
    if (auto jpeg = plat::encodeJPEG(image, kJPEGQuality)) {
        sendImageWithData(std::move(*jpeg));
    }
}

void ZKDPFImageSender::sendImageWithData(plat::Data jpeg) {
    m_bufferController->sendData(std::move(jpeg));
}

void ZKDPFImageSender::sendData(const std::shared_ptr<const plat::Data>& data) {
    m_readyToSendImage = false;
    sendPicoCommand(ZKPicoImage(*data));
}

void ZKDPFImageSender::sendPicoCommandEX(const plat::Data& jpeg) {
    sendPicoCommand(ZKPicoImage(jpeg));
}

void ZKDPFImageSender::resendLatestPicture() {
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
    std::lock_guard lock(m_lock);
    return m_applicationDelegate;
}

void ZKDPFImageSender::setApplicationDelegate(std::weak_ptr<ZKDPFImageSenderApplicationDelegate> delegate) {
    std::lock_guard lock(m_lock);
    m_applicationDelegate = std::move(delegate);
}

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

void ZKDPFImageSender::beginSessionWithSender(std::shared_ptr<ZKDPFImageSender> sender) {
    std::lock_guard lock(g_sessionLock);
    g_currentSessionSender = std::move(sender);
}

void ZKDPFImageSender::endCurrentSession() {
    std::shared_ptr<ZKDPFImageSender> sender;
    {
        std::lock_guard lock(g_sessionLock);
        sender = std::move(g_currentSessionSender);
    }
    if (sender) {
        sender->setApplicationDelegate({});
        sender->disconnect();
    }
}

std::shared_ptr<ZKDPFImageSender> ZKDPFImageSender::currentSessionSender() {
    std::lock_guard lock(g_sessionLock);
    return g_currentSessionSender;
}

bool ZKDPFImageSender::isCurrentlyAbleToSend() {
    return currentSessionSender() != nullptr;
}

void ZKDPFImageSender::resetForTesting() {
    std::lock_guard lock(g_sessionLock);
    g_currentSessionSender.reset();
}
