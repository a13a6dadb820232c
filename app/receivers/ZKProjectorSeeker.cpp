#include "app/receivers/ZKProjectorSeeker.h"

#include "app/receivers/ZKLumoWiFiSocketDataParser.h"
#include "app/receivers/ZKProjectorDevice.h"

std::shared_ptr<ZKProjectorSeeker> ZKProjectorSeeker::create(std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                                                             uint16_t port) {
    return create(kDefaultDuration, std::move(delegate), port);
}

std::shared_ptr<ZKProjectorSeeker> ZKProjectorSeeker::create(double scanDuration,
                                                             std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                                                             uint16_t port) {
    std::shared_ptr<ZKProjectorSeeker> seeker(new ZKProjectorSeeker(scanDuration, std::move(delegate), port));
    seeker->setupUDPSocket();
    return seeker;
}

ZKProjectorSeeker::ZKProjectorSeeker(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                                     uint16_t port)
    : ZKPrototypeDeviceScanner(static_cast<float>(scanDuration), std::move(delegate)), m_port(port) {
    m_operationQueue.setMaxConcurrentOperationCount(1);
}

ZKProjectorSeeker::~ZKProjectorSeeker() {
    m_timerSource.reset();
    if (m_udpSocket) {
        m_udpSocket->close();
    }
    setDelegate({});
    m_operationQueue.suspend();
    m_operationQueue.cancelAll();
}

void ZKProjectorSeeker::setupUDPSocket() {
    std::lock_guard guard(m_lock);
    if (m_udpSocket) {
        m_udpSocket->close();
    }
    std::weak_ptr<ZKProjectorSeeker> weak = weak_from_this();
    const uint16_t port = m_port;
    m_udpSocket = ZKSeekerSupport::openSocket(weak, m_serialQueue, 0, [weak, port] {
        if (auto seeker = weak.lock()) {
            seeker->reportFailure(
                ZKSeekerSupport::bindError(kZKProjectorSeekerErrorDomain, kZKProjectorSeekerUDPPort, port));
        }
    });
}

void ZKProjectorSeeker::startScan() {
    std::lock_guard guard(m_lock);
    if (!m_udpSocket) {
        setupUDPSocket();
    }
    m_workingDict.clear();
    if (!m_timerSource) {
        std::weak_ptr<ZKProjectorSeeker> weak = weak_from_this();
        m_timerSource = ZKSeekerSupport::startProbeTimer([weak] {
            if (auto seeker = weak.lock()) {
                seeker->probe();
            }
        });
    }
    setScanning(true);
}

void ZKProjectorSeeker::stopScan() {
    std::unique_ptr<plat::DispatchTimer> timer;
    {
        std::lock_guard guard(m_lock);
        timer = std::move(m_timerSource);
        setScanning(false);
    }
}

void ZKProjectorSeeker::close() {
    std::shared_ptr<plat::net::UdpSocket> socket;
    {
        std::lock_guard guard(m_lock);
        socket = std::move(m_udpSocket);
    }
    if (socket) {
        socket->close();
    }
}

bool ZKProjectorSeeker::hasSocket() const {
    std::lock_guard guard(m_lock);
    return m_udpSocket != nullptr;
}

uint16_t ZKProjectorSeeker::localPort() const {
    std::lock_guard guard(m_lock);
    return m_udpSocket ? m_udpSocket->localPort() : 0;
}

void ZKProjectorSeeker::setProbeTargets(std::optional<std::vector<std::string>> targets) {
    std::lock_guard guard(m_lock);
    m_probeTargets = std::move(targets);
}

void ZKProjectorSeeker::probe() {
    std::optional<std::vector<std::string>> targets;
    {
        std::lock_guard guard(m_lock);
        targets = m_probeTargets;
    }
    const auto addresses = ZKSeekerSupport::probeTargets(targets);
    if (!addresses.empty()) {
        sendSearchCommand(plat::Data(kProbe.begin(), kProbe.end()), addresses);
    }
}

void ZKProjectorSeeker::sendSearchCommand(const plat::Data& bytes, const std::vector<std::string>& addresses) {
    std::shared_ptr<plat::net::UdpSocket> socket;
    {
        std::lock_guard guard(m_lock);
        socket = m_udpSocket;
    }
    ZKSeekerSupport::sendProbe(socket, bytes, addresses, m_port, kSendTimeout);
}

void ZKProjectorSeeker::udpSocketDidReceive(plat::net::UdpSocket&, const plat::Data& data, const std::string& host,
                                            uint16_t port) {
    if (host.empty() || port != m_port || data.empty()) {
        return;
    }
    m_operationQueue.add(ZKLumoWiFiSocketDataParser::create(data, host, port, shared_from_this()));
}

void ZKProjectorSeeker::udpSocketDidClose(plat::net::UdpSocket& socket, const std::optional<plat::Error>&) {
    std::lock_guard guard(m_lock);
    if (m_udpSocket.get() == &socket) {
        m_udpSocket.reset();
    }
}

void ZKProjectorSeeker::didFinishParsing(const plat::Value&, const std::shared_ptr<ZKSocketDataParser>& parser) {
    const auto answer = std::dynamic_pointer_cast<ZKLumoWiFiSocketDataParser>(parser);
    if (!answer || answer->IPMSG_COMMAND() != ZKLumoWiFiSocketDataParser::kAnswerCommand || answer->isFraud() ||
        !answer->host()) {
        return;
    }
    auto device = ZKProjectorDevice::create();
    device->setIpAddress(answer->host());
    device->setProtocolVersion(answer->protocolVersion());
    device->setUserName(answer->userName());
    device->setHostName(answer->hostName());
    device->setDeviceModel(answer->deviceModel());
    device->setPasscode(answer->passcode());
    device->setPixViewerEnabled(answer->isPixViewerEnabled());
    device->setLiveCamEnabled(answer->isLiveCamEnabled());
    device->setStreamingMediaEnabled(answer->isStreamingMediaEnabled());
    device->setStreamingDocEnabled(answer->isStreamingDocEnabled());
    device->setSplitScreenEnabled(answer->isSplitScreenEnabled());
    device->setDropboxEnabled(answer->isDropboxEnabled());
    device->setWebEnabled(answer->isWebEnabled());
    device->setHTTPStreamingEnabled(answer->isHTTPStreamingEnabled());
    device->setDiscovery(answer->discovery());
    device->setVendor(answer->vendor());
    device->setStreamingMediaAudioEnable(answer->isStreamingMediaAudioEnabled());
    device->setMd5(answer->md5());
    if (m_workingDict.insertIfNew(*answer->host(), device)) {
        reportDiscovered(device);
    }
}
