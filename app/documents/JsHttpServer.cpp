/*
 * Runs the proxy's HTTP server through its life and works out the address to reach it by. start()
 * opens the port, publishes it and sets the cleaning timer; stop() takes all three back, and the
 * destructor does so for whatever is left before it drops the page cache. The URL comes from a
 * table of interface addresses, searched in the order that the Wi-Fi interface and the settings
 * give. Peers are checked against the same interfaces.
 */
#include "app/documents/JsHttpServer.h"

#include "app/documents/JsHTTPConnection.h"
#include "app/documents/JsPageCache.h"
#include "app/receivers/ZKDeviceController.h"
#include "app/receivers/ZKPrototypeDevice.h"
#include "app/sending/ZKDataTransmitter.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Settings.h"
#include "platform/net/ServicePublisher.h"

#include <array>
#include <utility>

namespace {

// "fe80::1%en0" gives "fe80::1". Without a "%" find returns npos, and substr then keeps the whole
// text.
std::string jsServerWithoutZone(const std::string& address) {
    return address.substr(0, address.find('%'));
}

// None when there is no transmitter, no connected device or no known address.
std::optional<std::string> jsServerReceiverAddress() {
    auto transmitter = ZKDeviceController::sharedDeviceController()->dataTransmitterForCurrentDevice();
    auto device = transmitter ? transmitter->connectedDevice() : nullptr;
    return device ? device->ipAddress() : std::nullopt;
}

}  // namespace

std::shared_ptr<JsHttpServer> JsHttpServer::create() {
    return std::shared_ptr<JsHttpServer>(new JsHttpServer);
}

JsHttpServer::JsHttpServer() : m_server(plat::http::HttpServer::create()) {
    // The filter is set before the server can be started, so no connection is taken without it.
    m_server->setPeerFilter(&JsHttpServer::admitsPeer);
    JsPageCache::installNew();
}

JsHttpServer::~JsHttpServer() {
    if (m_cleanTask) {
        m_cleanTask->invalidate();
    }
    if (m_publisher) {
        m_publisher->stop();
    }
    m_server->stop();
    JsPageCache::drop();
}

void JsHttpServer::start() {
    m_server->setConnectionFactory([] { return std::make_shared<JsHTTPConnection>(); });
    // A false result means that the server listens; only then is there a port to publish.
    if (!m_server->start()) {
        m_publisher = plat::net::ServicePublisher::create("", kServiceType, m_server->listeningPort(), {}, {});
        m_publisher->publish();
    }
    // Ends the timer of an earlier start(), so that a repeated call does not leave two timers
    // cleaning.
    if (m_cleanTask) {
        m_cleanTask->invalidate();
    }
    // The timer holds the server: a started server lives until it is stopped.
    m_cleanTask = plat::Timer::scheduledTimer(kCleanInterval, true,
                                              [self = shared_from_this()](plat::Timer&) { self->cleanExpiredCache(); });
}

void JsHttpServer::stop() {
    if (m_publisher) {
        m_publisher->stop();
        m_publisher.reset();
    }
    m_server->stop();
    // The timer's block owns the server, so ending the timer may release the last reference. The
    // member is therefore emptied first and this step comes last: nothing of the server is touched
    // afterwards.
    if (auto task = std::exchange(m_cleanTask, nullptr)) {
        task->invalidate();
    }
}

bool JsHttpServer::isRunning() const {
    return m_server->isRunning();
}

uint16_t JsHttpServer::listeningPort() const {
    return m_server->listeningPort();
}

std::shared_ptr<plat::Timer> JsHttpServer::cleanTask() const {
    return m_cleanTask;
}

std::string JsHttpServer::getServerUrl() const {
    return serverUrl(getIPAddress(true), listeningPort());
}

std::string JsHttpServer::getIPAddress(bool preferIPv4) const {
    return getIPAddress(preferIPv4, getIPAddresses(plat::net::interfaces()), addressInterfaceNames());
}

void JsHttpServer::cleanExpiredCache() {
    if (auto cache = JsPageCache::current()) {
        cache->removeExpired();
    }
}

std::optional<JsHttpServer::Addresses> JsHttpServer::getIPAddresses(
    const std::vector<plat::net::NetworkInterface>& interfaces) {
    Addresses addresses;
    for (const auto& interface : interfaces) {
        for (const auto& ipv4 : interface.ipv4) {
            // An empty address is skipped so that it cannot replace a usable one already stored
            // for the interface.
            if (!ipv4.address.empty()) {
                addresses[interface.name + "/ipv4"] = ipv4.address;
            }
        }
        for (const auto& ipv6 : interface.ipv6) {
            if (auto address = jsServerWithoutZone(ipv6); !address.empty()) {
                addresses[interface.name + "/ipv6"] = address;
            }
        }
    }
    if (addresses.empty()) {
        return std::nullopt;
    }
    return addresses;
}

// The order of the interfaces outranks the family: with IPv4 preferred and the names en0 and en1,
// an en0 that has only IPv6 still wins over the IPv4 address of en1.
std::string JsHttpServer::getIPAddress(bool preferIPv4, const std::optional<Addresses>& addresses,
                                       const std::vector<std::string>& interfaceNames) {
    if (addresses) {
        for (const auto& name : interfaceNames) {
            std::array<std::string, 2> keys{name + "/ipv4", name + "/ipv6"};
            if (!preferIPv4) {
                std::swap(keys[0], keys[1]);
            }
            for (const auto& key : keys) {
                if (auto found = addresses->find(key); found != addresses->end()) {
                    return found->second;
                }
            }
        }
    }
    return "0.0.0.0";
}

std::string JsHttpServer::serverUrl(const std::string& host, uint16_t port) {
    bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// The order of this list is the order in which getIPAddress searches, so moving an entry changes
// the address in the server's URL.
std::vector<std::string> JsHttpServer::addressInterfaceNames() {
    std::vector<std::string> names;
    if (auto wifi = plat::net::wifiInterface()) {
        names.push_back(wifi->name);
    }
    auto& settings = plat::Settings::shared();
    for (const auto key : {plat::SettingKeys::cellularInterface, plat::SettingKeys::secondInterface}) {
        if (auto name = settings.string(key); !name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

// Addresses are compared as text. The interfaces are read anew for each peer, so a changed address
// of this computer counts at once.
bool JsHttpServer::admitsPeer(const std::string& host) {
    if (host.starts_with("127.") || host == "::1") {
        return true;
    }
    for (const auto& interface : plat::net::interfaces()) {
        for (const auto& ipv4 : interface.ipv4) {
            if (ipv4.address == host) {
                return true;
            }
        }
        for (const auto& ipv6 : interface.ipv6) {
            if (jsServerWithoutZone(ipv6) == host) {
                return true;
            }
        }
    }
    // An absent receiver address equals no host, so without a receiver the peer is refused here.
    return jsServerReceiverAddress() == host;
}
