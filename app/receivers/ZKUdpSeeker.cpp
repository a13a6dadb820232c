#include "app/receivers/ZKUdpSeeker.h"

ZKUdpSeeker::ZKUdpSeeker(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate, Config config)
    : ZKPrototypeDeviceScanner(static_cast<float>(scanDuration), std::move(delegate)),
      m_config(std::move(config)),
      m_serialQueue(plat::DispatchQueue::serial(m_config.queueLabel)) {
    m_operationQueue.setMaxConcurrentOperationCount(1);
}

ZKUdpSeeker::~ZKUdpSeeker() {
    m_timerSource.reset();
    if (m_udpSocket) {
        m_udpSocket->close();
    }
    setDelegate({});
    m_operationQueue.suspend();
    m_operationQueue.cancelAll();
}

void ZKUdpSeeker::openSocket(bool replace) {
    std::lock_guard guard(m_lock);
    if (m_udpSocket) {
        if (!replace) {
            return;
        }
        m_udpSocket->close();
    }
    std::weak_ptr<ZKUdpSeeker> weak = weak_from_this();
    m_udpSocket = ZKSeekerSupport::openSocket(weak, m_serialQueue, m_config.localPort, [weak] {
        if (auto seeker = weak.lock()) {
            const Config& config = seeker->m_config;
            seeker->reportFailure(ZKSeekerSupport::bindError(config.errorDomain, config.portKey, config.reportedPort));
        }
    });
}

bool ZKUdpSeeker::hasOpenSocket() const {
    std::lock_guard guard(m_lock);
    return m_udpSocket != nullptr;
}

void ZKUdpSeeker::startScan() {
    openSocket(false);
    std::lock_guard guard(m_lock);
    forgetFound();
    if (!m_timerSource) {
        std::weak_ptr<ZKUdpSeeker> weak = weak_from_this();
        m_timerSource = ZKSeekerSupport::startProbeTimer([weak] {
            if (auto seeker = weak.lock()) {
                seeker->sendProbe();
            }
        });
    }
    setScanning(true);
}

void ZKUdpSeeker::stopScan() {
    std::unique_ptr<plat::DispatchTimer> timer;
    {
        std::lock_guard guard(m_lock);
        timer = std::move(m_timerSource);
        setScanning(false);
    }
}

void ZKUdpSeeker::close() {
    std::shared_ptr<plat::net::UdpSocket> socket;
    {
        std::lock_guard guard(m_lock);
        socket = std::move(m_udpSocket);
    }
    if (socket) {
        socket->close();
    }
}

uint16_t ZKUdpSeeker::localPort() const {
    std::lock_guard guard(m_lock);
    return m_udpSocket ? m_udpSocket->localPort() : 0;
}

void ZKUdpSeeker::setProbeTargets(std::optional<std::vector<std::string>> targets) {
    std::lock_guard guard(m_lock);
    m_probeTargets = std::move(targets);
}

void ZKUdpSeeker::sendProbe() {
    std::optional<std::vector<std::string>> targets;
    {
        std::lock_guard guard(m_lock);
        targets = m_probeTargets;
    }
    const auto addresses = ZKSeekerSupport::probeTargets(targets);
    if (!addresses.empty()) {
        sendSearchCommand(probe(), addresses);
    }
}

void ZKUdpSeeker::sendSearchCommand(const plat::Data& bytes, const std::vector<std::string>& addresses) {
    std::shared_ptr<plat::net::UdpSocket> socket;
    {
        std::lock_guard guard(m_lock);
        socket = m_udpSocket;
    }
    ZKSeekerSupport::sendProbe(socket, bytes, addresses, m_config.remotePort, m_config.sendTimeout);
}

void ZKUdpSeeker::udpSocketDidReceive(plat::net::UdpSocket&, const plat::Data& data, const std::string& host,
                                      uint16_t port) {
    if (host.empty() || port != m_config.remotePort || data.empty()) {
        return;
    }
    m_operationQueue.add(parserFor(data, host, port));
}

void ZKUdpSeeker::udpSocketDidClose(plat::net::UdpSocket& socket, const std::optional<plat::Error>&) {
    std::lock_guard guard(m_lock);
    if (m_udpSocket.get() == &socket) {
        m_udpSocket.reset();
    }
}
