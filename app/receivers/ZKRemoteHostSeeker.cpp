/*
 * Fills ZKRemoteHost records from discovery answers and routes customer messages to the hosts
 * registered for them. Each datagram gets a parser that reports back to didFinishParsing, where it
 * ends as a message for one registered host, as a new record, or dropped. The list of registered
 * hosts is read and changed on m_listenersOwner, while the table of found addresses decides
 * whether an answer is news. A single process-wide seeker is kept together with its ports behind
 * one guard, so setDefaultSeekerPorts has an effect only on a seeker made after it.
 */
#include "app/receivers/ZKRemoteHostSeeker.h"

#include "app/receivers/ZKLumoRemoteSocketDataParser.h"
#include "app/receivers/ZKRemoteCommandGenerator.h"
#include "app/receivers/ZKRemoteHost.h"
#include "platform/core/Guarded.h"
#include "platform/core/HeldPost.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"

#include <algorithm>

namespace {

// The process's seeker and the ports it is made with.
struct Shared {
    // Null until defaultSeeker() first runs, and again after resetForTesting().
    std::shared_ptr<ZKRemoteHostSeeker> seeker;
    uint16_t localPort = ZKRemoteHostSeeker::kDefaultPort;
    uint16_t remotePort = ZKRemoteHostSeeker::kDefaultPort;
};
plat::Guarded<Shared> shared;

}  // namespace

std::shared_ptr<ZKRemoteHostSeeker> ZKRemoteHostSeeker::defaultSeeker() {
    // Check and creation run under the guard as one step, so two threads that ask first at the
    // same moment get the same seeker.
    return shared.with([](Shared& process) {
        if (!process.seeker) {
            process.seeker =
                create(std::weak_ptr<ZKPrototypeDeviceScannerDelegate>(), process.localPort, process.remotePort);
        }
        return process.seeker;
    });
}

void ZKRemoteHostSeeker::resetForTesting() {
    // The exchange puts fresh defaults in place before the old seeker is stopped, so a concurrent
    // defaultSeeker() cannot return the one being closed. The explicit close matters because other
    // holders may keep the old object alive.
    if (auto old = shared.exchange({}).seeker) {
        old->stopScan();
        old->close();
    }
}

void ZKRemoteHostSeeker::setDefaultSeekerPorts(uint16_t localPort, uint16_t remotePort) {
    // Both ports change in one step, so a seeker cannot be made with one new and one old port.
    shared.with([&](Shared& process) {
        process.localPort = localPort;
        process.remotePort = remotePort;
    });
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
    // Has to follow the construction: init() needs a weak pointer to the seeker, which exists only
    // once a shared_ptr owns it.
    seeker->init();
    return seeker;
}

ZKRemoteHostSeeker::ZKRemoteHostSeeker(double scanDuration, std::weak_ptr<ZKPrototypeDeviceScannerDelegate> delegate,
                                       uint16_t localPort, uint16_t remotePort)
    : ZKUdpSeeker(scanDuration, std::move(delegate),
                  Config{"ZKRemoteHostSeeker", localPort, remotePort, plat::net::UdpSocket::kNoTimeout,
                         kZKRemoteSeekerErrorDomain, kZKRemoteHostSeekerUDPPort, localPort}) {}

// Needs a living shared owner; in the constructor or destructor shared_from_this() would throw.
std::weak_ptr<ZKRemoteHostSeeker> ZKRemoteHostSeeker::weakSelf() {
    return std::static_pointer_cast<ZKRemoteHostSeeker>(shared_from_this());
}

void ZKRemoteHostSeeker::init() {
    // The observer block captures only this weak pointer. A strong one would keep the seeker alive
    // through its own registration, and the destructor that removes the registration would never
    // run.
    std::weak_ptr<ZKRemoteHostSeeker> weak = weakSelf();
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
}

plat::Data ZKRemoteHostSeeker::probe() const {
    const std::string echo = ZKRemoteCommandGenerator::commandGetEcho();
    return plat::Data(echo.begin(), echo.end());
}

std::shared_ptr<ZKSocketDataParser> ZKRemoteHostSeeker::parserFor(const plat::Data& data, const std::string& host,
                                                                  uint16_t port) {
    // The seeker passes itself as the parser's delegate, which is what brings the result to
    // didFinishParsing.
    return ZKLumoRemoteSocketDataParser::create(data, host, port, shared_from_this());
}

void ZKRemoteHostSeeker::addRemoteMessageListener(const std::shared_ptr<ZKRemoteHost>& host) {
    plat::postHeld(m_listenersOwner, weakSelf(), [host](ZKRemoteHostSeeker& self) {
        // Compares pointers, not "deviceid": a host added twice is stored once and one removal is
        // enough, but two records of the same receiver are both kept.
        if (std::find(self.m_listeners.begin(), self.m_listeners.end(), host) == self.m_listeners.end()) {
            self.m_listeners.push_back(host);
        }
    });
}

void ZKRemoteHostSeeker::removeRemoteMessageListener(const std::shared_ptr<ZKRemoteHost>& host) {
    // Posted to the same serial queue as the additions, so an add followed by a remove leaves
    // nothing behind. Removing a host that was not added changes nothing.
    plat::postHeld(m_listenersOwner, weakSelf(),
                   [host](ZKRemoteHostSeeker& self) { std::erase(self.m_listeners, host); });
}

void ZKRemoteHostSeeker::dispatchCustomerMessage(const std::string& message, const std::string& from) {
    // The copy lets the hosts be called off the owner's queue, and its shared pointers keep them
    // alive meanwhile. A host removed after the copy was taken can still get this message.
    const auto snapshot = m_listenersOwner.run([this] { return m_listeners; });
    for (const auto& host : snapshot) {
        // A host without an address matches no sender. If A and B share the sender's address and
        // both take UDP, only A, registered first, is told.
        if (host->sendMessageViaUDP() && host->ipAddress() == from) {
            host->dispatchCustomerMessage(message);
            return;
        }
    }
}

void ZKRemoteHostSeeker::didFinishParsing(const plat::Value&, const std::shared_ptr<ZKSocketDataParser>& parser) {
    const auto message = std::dynamic_pointer_cast<ZKLumoRemoteSocketDataParser>(parser);
    // Without a sender address there is nothing to match a listener with and no key for the found
    // table.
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
    // A record is built for every discovery answer, also from an address already found; such a
    // record is thrown away below.
    auto host = ZKRemoteHost::createWithSeeker(weakSelf());
    host->setParameters(message->parameters());
    host->setIpAddress(message->host());
    host->setDeviceModel(message->deviceModel());
    host->setVendor(message->vendor());
    host->setHostName(message->hostName());
    host->setSrcvers(message->srcvers());
    // The control channel goes to the port this seeker probes, so a seeker made for another port
    // yields hosts that follow it.
    host->setRemotePort(remotePort());
    // Filled in completely before this point, because the delegate sees the record next. A
    // receiver that answers three probes in one scan is inserted and reported for the first answer
    // only; forgetFound() clears the table.
    if (m_workingDict.insertIfNew(*message->host(), host)) {
        reportDiscovered(host);
    }
}
