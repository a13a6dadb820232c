/*
 * Searches for devices over UDP: a timer sends the subclass's probe, the socket delivers answers,
 * and each accepted answer becomes a parser on m_operationQueue. Between construction and
 * destruction the timer, socket and targets are reached through blocks on m_owner. Those blocks
 * only swap or copy pointers and values out where something has to be closed, sent or ended, and
 * the slow part follows outside, because the timer and socket callbacks wait for the same owner.
 */
#include "app/receivers/ZKUdpSeeker.h"

#include "platform/core/HeldPost.h"

#include <utility>

ZKUdpSeeker::ZKUdpSeeker(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate, Config config)
    : ZKPrototypeDeviceScanner(static_cast<float>(scanDuration), std::move(delegate)),
      m_config(std::move(config)),
      m_serialQueue(plat::DispatchQueue::serial(m_config.queueLabel)) {
    m_operationQueue.setMaxConcurrentOperationCount(1);
}

ZKUdpSeeker::~ZKUdpSeeker() {
    // Weak references no longer lock at this point, so a timer tick that starts now finds no
    // seeker and sends nothing.
    m_timerSource.reset();
    if (m_udpSocket) {
        m_udpSocket->close();
    }
    setDelegate({});
    // Suspended before cancelling, so that no waiting parser is started between the two calls.
    m_operationQueue.suspend();
    m_operationQueue.cancelAll();
}

void ZKUdpSeeker::openSocket(bool replace) {
    // Closed outside the block because udpSocketDidClose() runs a block on m_owner itself.
    if (auto replaced = m_owner.run([&] { return openSocketOnQueue(replace); })) {
        replaced->close();
    }
}

std::shared_ptr<plat::net::UdpSocket> ZKUdpSeeker::openSocketOnQueue(bool replace) {
    if (m_udpSocket && !replace) {
        return nullptr;
    }
    std::weak_ptr<ZKUdpSeeker> weak = weak_from_this();
    // A bind failure is reported later, on a global queue.
    auto socket = ZKSeekerSupport::openSocket(weak, m_serialQueue, m_config.localPort, [weak] {
        // The failure arrives late, when the seeker may be gone. The strong reference also keeps
        // config valid during the report.
        if (auto seeker = weak.lock()) {
            const Config& config = seeker->m_config;
            seeker->reportFailure(ZKSeekerSupport::bindError(config.errorDomain, config.portKey, config.reportedPort));
        }
    });
    return std::exchange(m_udpSocket, std::move(socket));
}

bool ZKUdpSeeker::hasOpenSocket() const {
    return m_owner.run([this] { return m_udpSocket != nullptr; });
}

void ZKUdpSeeker::startScan() {
    auto replaced = m_owner.run([this] {
        // The socket is in place before the timer exists, and a first probe has to wait for this
        // block before it can read the socket.
        auto socket = openSocketOnQueue(false);
        forgetFound();
        // A second start during a scan keeps the running timer but still forgets what was found,
        // so known devices can be reported again.
        if (!m_timerSource) {
            std::weak_ptr<ZKUdpSeeker> weak = weak_from_this();
            m_timerSource = ZKSeekerSupport::startProbeTimer([weak] {
                if (auto seeker = weak.lock()) {
                    seeker->sendProbe();
                }
            });
        }
        setScanning(true);
        return socket;
    });
    if (replaced) {
        replaced->close();
    }
}

void ZKUdpSeeker::stopScan() {
    // The timer goes after the block: its end waits for a probe that may be waiting for the queue.
    auto timer = m_owner.run([this] {
        setScanning(false);
        return std::move(m_timerSource);
    });
}

void ZKUdpSeeker::close() {
    // The member is cleared before closing, so the close report for this socket finds no match and
    // changes nothing.
    if (auto socket = m_owner.run([this] { return std::exchange(m_udpSocket, nullptr); })) {
        socket->close();
    }
}

uint16_t ZKUdpSeeker::localPort() const {
    return m_owner.run([this] { return m_udpSocket ? m_udpSocket->localPort() : 0; });
}

void ZKUdpSeeker::setProbeTargets(std::optional<std::vector<std::string>> targets) {
    plat::postHeld(m_owner, weak_from_this(),
                   [targets = std::move(targets)](ZKUdpSeeker& self) { self.m_probeTargets = targets; });
}

void ZKUdpSeeker::sendProbe() {
    // The targets are copied out in a short block, so probe() and the sending do not hold up the
    // owner.
    const auto addresses = ZKSeekerSupport::probeTargets(m_owner.run([this] { return m_probeTargets; }));
    if (!addresses.empty()) {
        sendSearchCommand(probe(), addresses);
    }
}

void ZKUdpSeeker::sendSearchCommand(const plat::Data& bytes, const std::vector<std::string>& addresses) {
    // The copied pointer keeps the socket object alive during the send, even if close() takes it
    // out of the member meanwhile.
    const auto socket = m_owner.run([this] { return m_udpSocket; });
    ZKSeekerSupport::sendProbe(socket, bytes, addresses, m_config.remotePort, m_config.sendTimeout);
}

void ZKUdpSeeker::udpSocketDidReceive(plat::net::UdpSocket&, const plat::Data& data, const std::string& host,
                                      uint16_t port) {
    // The source port tells answers from other traffic, such as a broadcast probe that loops back
    // from a different local port.
    if (host.empty() || port != m_config.remotePort || data.empty()) {
        return;
    }
    m_operationQueue.add(parserFor(data, host, port));
}

// A late report from a replaced socket must not clear its successor, hence the comparison by
// address. The reference taken out is released after the block.
void ZKUdpSeeker::udpSocketDidClose(plat::net::UdpSocket& socket, const std::optional<plat::Error>&) {
    // Waits: the socket's address is compared while the socket is still alive.
    auto closed =
        m_owner.run([&] { return m_udpSocket.get() == &socket ? std::exchange(m_udpSocket, nullptr) : nullptr; });
}
