#include "app/receivers/ZKRemoteHostSeeker.h"

#include "app/receivers/ZKLumoRemoteSocketDataParser.h"
#include "app/receivers/ZKRemoteCommandGenerator.h"
#include "app/receivers/ZKRemoteHost.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"

#include <algorithm>

namespace {

std::mutex sharedLock;
std::shared_ptr<ZKRemoteHostSeeker> sharedSeeker;
uint16_t sharedLocalPort = ZKRemoteHostSeeker::kDefaultPort;
uint16_t sharedRemotePort = ZKRemoteHostSeeker::kDefaultPort;

}  // namespace

std::shared_ptr<ZKRemoteHostSeeker> ZKRemoteHostSeeker::defaultSeeker() {
    std::lock_guard guard(sharedLock);
    if (!sharedSeeker) {
        sharedSeeker = create(std::weak_ptr<ZKPrototypeDeviceScannerDelegate>(), sharedLocalPort, sharedRemotePort);
    }
    return sharedSeeker;
}

void ZKRemoteHostSeeker::resetForTesting() {
    std::shared_ptr<ZKRemoteHostSeeker> old;
    {
        std::lock_guard guard(sharedLock);
        old = std::move(sharedSeeker);
        sharedLocalPort = sharedRemotePort = kDefaultPort;
    }
    if (old) {
        old->stopScan();
        old->close();
    }
}

void ZKRemoteHostSeeker::setDefaultSeekerPorts(uint16_t localPort, uint16_t remotePort) {
    std::lock_guard guard(sharedLock);
    sharedLocalPort = localPort;
    sharedRemotePort = remotePort;
}

std::shared_ptr<ZKRemoteHostSeeker> ZKRemoteHostSeeker::create(std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                                                               uint16_t localPort, uint16_t remotePort) {
    return create(kDefaultDuration, std::move(delegate), localPort, remotePort);
}

std::shared_ptr<ZKRemoteHostSeeker> ZKRemoteHostSeeker::create(double scanDuration,
                                                               std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                                                               uint16_t localPort, uint16_t remotePort) {
    std::shared_ptr<ZKRemoteHostSeeker> seeker(
        new ZKRemoteHostSeeker(scanDuration, std::move(delegate), localPort, remotePort));
    seeker->init();
    return seeker;
}

ZKRemoteHostSeeker::ZKRemoteHostSeeker(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                                       uint16_t localPort, uint16_t remotePort)
    : ZKPrototypeDeviceScanner(static_cast<float>(scanDuration), std::move(delegate)),
      m_localPort(localPort),
      m_remotePort(remotePort) {
    m_operationQueue.setMaxConcurrentOperationCount(1);
}

void ZKRemoteHostSeeker::init() {
    std::weak_ptr<ZKRemoteHostSeeker> weak = weak_from_this();
    plat::NotificationCenter::defaultCenter().addObserver(weak, plat::ui::UIApplicationDidEnterBackgroundNotification,
                                                          &plat::ui::Application::shared(),
                                                          [weak](const plat::Notification&) {
                                                              if (auto seeker = weak.lock()) {
                                                                  seeker->close();
                                                              }
                                                          });
}

ZKRemoteHostSeeker::~ZKRemoteHostSeeker() {
    plat::NotificationCenter::defaultCenter().removeObserver(this);
    m_timerSource.reset();
    if (m_udpSocket) {
        m_udpSocket->close();
    }
    setDelegate({});
    m_operationQueue.suspend();
    m_operationQueue.cancelAll();
}

void ZKRemoteHostSeeker::setupUDPSocket() {
    std::lock_guard guard(m_lock);
    if (m_udpSocket) {
        return;
    }
    std::weak_ptr<ZKRemoteHostSeeker> weak = weak_from_this();
    const uint16_t port = m_localPort;
    m_udpSocket = ZKSeekerSupport::openSocket(weak, m_serialQueue, port, [weak, port] {
        if (auto seeker = weak.lock()) {
            seeker->reportFailure(
                ZKSeekerSupport::bindError(kZKRemoteSeekerErrorDomain, kZKRemoteHostSeekerUDPPort, port));
        }
    });
}

void ZKRemoteHostSeeker::startScan() {
    std::lock_guard guard(m_lock);
    setupUDPSocket();
    m_workingDict.clear();
    if (!m_timerSource) {
        std::weak_ptr<ZKRemoteHostSeeker> weak = weak_from_this();
        m_timerSource = ZKSeekerSupport::startProbeTimer([weak] {
            if (auto seeker = weak.lock()) {
                seeker->probe();
            }
        });
    }
    setScanning(true);
}

void ZKRemoteHostSeeker::stopScan() {
    std::unique_ptr<plat::DispatchTimer> timer;
    {
        std::lock_guard guard(m_lock);
        timer = std::move(m_timerSource);
        setScanning(false);
    }
}

void ZKRemoteHostSeeker::close() {
    std::shared_ptr<plat::net::UdpSocket> socket;
    {
        std::lock_guard guard(m_lock);
        socket = std::move(m_udpSocket);
    }
    if (socket) {
        socket->close();
    }
}

bool ZKRemoteHostSeeker::isClosed() const {
    std::lock_guard guard(m_lock);
    return m_udpSocket == nullptr;
}

uint16_t ZKRemoteHostSeeker::localPort() const {
    std::lock_guard guard(m_lock);
    return m_udpSocket ? m_udpSocket->localPort() : 0;
}

void ZKRemoteHostSeeker::setProbeTargets(std::optional<std::vector<std::string>> targets) {
    std::lock_guard guard(m_lock);
    m_probeTargets = std::move(targets);
}

void ZKRemoteHostSeeker::probe() {
    std::optional<std::vector<std::string>> targets;
    {
        std::lock_guard guard(m_lock);
        targets = m_probeTargets;
    }
    const auto addresses = ZKSeekerSupport::probeTargets(targets);
    if (!addresses.empty()) {
        const std::string echo = ZKRemoteCommandGenerator::commandGetEcho();
        sendSearchCommand(plat::Data(echo.begin(), echo.end()), addresses);
    }
}

void ZKRemoteHostSeeker::sendSearchCommand(const plat::Data& bytes, const std::vector<std::string>& addresses) {
    std::shared_ptr<plat::net::UdpSocket> socket;
    {
        std::lock_guard guard(m_lock);
        socket = m_udpSocket;
    }
    ZKSeekerSupport::sendProbe(socket, bytes, addresses, m_remotePort, plat::net::UdpSocket::kNoTimeout);
}

void ZKRemoteHostSeeker::udpSocketDidReceive(plat::net::UdpSocket&, const plat::Data& data, const std::string& host,
                                             uint16_t port) {
    if (host.empty() || port != m_remotePort || data.empty()) {
        return;
    }
    m_operationQueue.add(ZKLumoRemoteSocketDataParser::create(data, host, port, shared_from_this()));
}

void ZKRemoteHostSeeker::udpSocketDidClose(plat::net::UdpSocket& socket, const std::optional<plat::Error>&) {
    std::lock_guard guard(m_lock);
    if (m_udpSocket.get() == &socket) {
        m_udpSocket.reset();
    }
}

void ZKRemoteHostSeeker::addRemoteMessageListener(const std::shared_ptr<ZKRemoteHost>& host) {
    std::lock_guard guard(m_listenersLock);
    if (std::find(m_listeners.begin(), m_listeners.end(), host) == m_listeners.end()) {
        m_listeners.push_back(host);
    }
}

void ZKRemoteHostSeeker::removeRemoteMessageListener(const std::shared_ptr<ZKRemoteHost>& host) {
    std::lock_guard guard(m_listenersLock);
    std::erase(m_listeners, host);
}

void ZKRemoteHostSeeker::dispatchCustomerMessage(const std::string& message, const std::string& from) {
    std::vector<std::shared_ptr<ZKRemoteHost>> snapshot;
    {
        std::lock_guard guard(m_listenersLock);
        snapshot = m_listeners;
    }
    for (const auto& host : snapshot) {
        if (host->sendMessageViaUDP() && host->ipAddress() == from) {
            host->dispatchCustomerMessage(message);
            return;
        }
    }
}

void ZKRemoteHostSeeker::didFinishParsing(const plat::Value&, const std::shared_ptr<ZKSocketDataParser>& parser) {
    const auto message = std::dynamic_pointer_cast<ZKLumoRemoteSocketDataParser>(parser);
    if (!message || !message->host()) {
        return;
    }
    // JSON-RPC and standard datagrams are dropped.
    if (message->isCustomerMessage() && message->messageBody()) {
        dispatchCustomerMessage(*message->messageBody(), *message->host());
        return;
    }
    if (!message->isDiscoveryMessage()) {
        return;
    }
    auto host = ZKRemoteHost::createWithSeeker(weak_from_this());
    host->setParameters(message->parameters());
    host->setIpAddress(message->host());
    host->setDeviceModel(message->deviceModel());
    host->setVendor(message->vendor());
    host->setHostName(message->hostName());
    host->setSrcvers(message->srcvers());
    host->setRemotePort(m_remotePort);
    if (m_workingDict.insertIfNew(*message->host(), host)) {
        reportDiscovered(host);
    }
}
