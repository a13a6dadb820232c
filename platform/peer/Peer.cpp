#include "platform/peer/Peer.h"

#include "platform/core/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/net/NetworkInterface.h"
#include "platform/peer/ClosingPeers.h"
#include "platform/peer/EnetLibrary.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/PeerPlugin.h"
#include "platform/peer/Sleep.h"

#include <enet/enet.h>
#include <enet/time.h>

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

namespace plat::peer {

namespace {

constexpr uint8_t kMessageChannel = 0;
constexpr uint8_t kHandshakeChannel = 1;
constexpr size_t kChannelCount = 2;

// The peer whose host ENet is servicing on this thread, for the intercept hook.
thread_local Peer* t_servicing = nullptr;

std::optional<uint32_t> parseAddress(const std::string& host) {
    in_addr parsed{};
    if (inet_pton(AF_INET, host.c_str(), &parsed) != 1) {
        return std::nullopt;
    }
    return ntohl(parsed.s_addr);
}

SystemAddress addressOf(const ENetAddress& address) {
    return SystemAddress(ntohl(address.host), address.port);
}

ENetAddress enetAddress(uint32_t address, uint16_t port) {
    return ENetAddress{htonl(address), port};
}

uint32_t clockStamp() {
    return static_cast<uint32_t>(std::llround(Clock::now() * 1000.0));
}

bool sendDatagram(ENetHost* host, const ENetAddress& to, const std::vector<uint8_t>& bytes) {
    ENetBuffer buffer{const_cast<uint8_t*>(bytes.data()), bytes.size()};
    return enet_socket_send(host->socket, &to, &buffer, 1) == static_cast<int>(bytes.size());
}

// Queues a reliable message on `channel` to one ENet peer; false when ENet refused it.
bool sendReliable(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t length) {
    ENetPacket* packet = enet_packet_create(data, length, ENET_PACKET_FLAG_RELIABLE);
    if (!packet) {
        return false;
    }
    if (enet_peer_send(peer, channel, packet) < 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

// Blocks until the socket has a datagram to read (true) or `seconds` of real time pass.
bool pollSocket(int socket, double seconds) {
    pollfd watched{socket, POLLIN, 0};
    return ::poll(&watched, 1, static_cast<int>(std::ceil(std::max(seconds, 0.0) * 1000.0))) > 0;
}

// Blocks until the socket has a datagram to read (true), or `slice` seconds pass, or the deadline
// on plat::Clock does. Under a manual clock real time moves nothing: a datagram already there
// ends the wait at once, else it waits on the clock like every other wait.
bool awaitTraffic(int socket, double deadline, double slice) {
    const double wait = std::min(slice, deadline - Clock::now());
    if (wait <= 0 || Clock::isManual()) {
        if (pollSocket(socket, 0)) {
            return true;
        }
        if (wait > 0) {
            sleep(static_cast<unsigned>(std::ceil(wait * 1000.0)));
        }
        return false;
    }
    return pollSocket(socket, wait);
}

}  // namespace

Peer::~Peer() {
    Shutdown(0);
}

StartupResult Peer::Startup(unsigned short maxConnections, unsigned short port) {
    std::lock_guard guard(m_mutex);
    if (m_host) {
        return RAKNET_ALREADY_STARTED;
    }
    if (maxConnections == 0) {
        return INVALID_MAX_CONNECTIONS;
    }
    if (!EnetLibrary::available()) {
        return SOCKET_FAILED_TO_BIND;
    }
    if (port != 0) {
        if (std::shared_ptr<Peer> closing = ClosingPeers::shared().take(port)) {
            if (adopt(*closing, maxConnections)) {
                return RAKNET_STARTED;
            }
            closing->Shutdown(closing->remainingFarewellMs());
        }
    }
    auto enet = EnetLibrary::enter();
    ENetAddress any{ENET_HOST_ANY, port};
    // One slot more than the maximum, so that an extra caller can hear "no free connection".
    m_host = enet_host_create(&any, maxConnections + 1u, kChannelCount, 0, 0);
    if (!m_host) {
        return SOCKET_FAILED_TO_BIND;
    }
    m_host->maximumPacketSize = kMaximumMessageLength;
    m_host->intercept = &Peer::intercept;
    m_maxConnections = maxConnections;
    return RAKNET_STARTED;
}

void Peer::closeAll() {
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        ENetPeer* peer = it->first;
        if (it->second.stage != Connection::Stage::Closing) {
            close(peer);
            it->second.stage = Connection::Stage::Closing;
        }
        // A peer ENet had not connected yet is gone at once.
        it = peer->state == ENET_PEER_STATE_DISCONNECTED ? m_connections.erase(it) : std::next(it);
    }
    flush();
}

void Peer::ShutdownInBackground(std::unique_ptr<Peer> peer, unsigned blockDurationMs) {
    if (!peer) {
        return;
    }
    unsigned short port = 0;
    {
        std::lock_guard guard(peer->m_mutex);
        if (!peer->m_host) {
            return;
        }
        auto enet = EnetLibrary::enter();
        peer->closeAll();
        peer->m_closing = true;
        peer->m_queue.clear();
        const double closeBy = Clock::now() + blockDurationMs / 1000.0;
        for (auto& [enetPeer, connection] : peer->m_connections) {
            connection.closeBy = closeBy;
        }
        if (peer->m_connections.empty()) {
            peer->destroyHost();
            return;
        }
        peer->m_farewell = Farewells::begin();
        port = peer->m_host->address.port;
    }
    ClosingPeers::shared().add(std::shared_ptr<Peer>(std::move(peer)), port);
}

void Peer::StopInBackground(unsigned blockDurationMs) {
    auto closing = std::make_unique<Peer>();
    {
        std::lock_guard guard(m_mutex);
        if (!m_host) {
            return;
        }
        std::lock_guard handedOver(closing->m_mutex);
        closing->m_host = std::exchange(m_host, nullptr);
        closing->m_connections = std::exchange(m_connections, {});
        closing->m_farewell = std::move(m_farewell);
        closing->m_maxConnections = m_maxConnections;
        m_queue.clear();
    }
    ShutdownInBackground(std::move(closing), blockDurationMs);
}

bool Peer::adopt(Peer& closing, unsigned short maxConnections) {
    std::lock_guard guard(closing.m_mutex);
    if (!closing.m_host || closing.m_host->peerCount < maxConnections + 1u) {
        return false;
    }
    m_host = std::exchange(closing.m_host, nullptr);
    m_connections = std::exchange(closing.m_connections, {});
    m_farewell = std::move(closing.m_farewell);
    m_maxConnections = maxConnections;
    return true;
}

unsigned Peer::remainingFarewellMs() const {
    std::lock_guard guard(m_mutex);
    double last = Clock::now();
    for (const auto& [peer, connection] : m_connections) {
        last = std::max(last, connection.closeBy.value_or(last));
    }
    return static_cast<unsigned>(std::ceil((last - Clock::now()) * 1000.0));
}

bool Peer::serviceFarewell() {
    std::lock_guard guard(m_mutex);
    if (!m_host) {
        return true;
    }
    auto enet = EnetLibrary::enter();
    service();
    m_queue.clear();
    if (farewellCount() > 0) {
        return false;
    }
    destroyHost();
    return true;
}

size_t Peer::farewellCount() const {
    return std::count_if(m_connections.begin(), m_connections.end(),
                         [](const auto& entry) { return entry.second.closeBy.has_value(); });
}

void Peer::expireFarewells() {
    const double now = Clock::now();
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        // A nanosecond's slack, as for the attempts.
        if (it->second.closeBy && now + 1e-9 >= *it->second.closeBy) {
            enet_peer_disconnect_now(it->first, ID_DISCONNECTION_NOTIFICATION);
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
    if (m_farewell.isHeld() && farewellCount() == 0) {
        m_farewell.done();
    }
}

void Peer::destroyHost() {
    for (auto& [peer, connection] : m_connections) {
        enet_peer_disconnect_now(peer, ID_DISCONNECTION_NOTIFICATION);
    }
    enet_host_destroy(m_host);
    m_host = nullptr;
    m_connections.clear();
    m_queue.clear();
    m_farewell.done();
}

void Peer::Shutdown(unsigned blockDurationMs) {
    std::lock_guard guard(m_mutex);
    if (!m_host) {
        return;
    }
    auto enet = EnetLibrary::enter();
    closeAll();
    auto closing = [this] {
        return std::any_of(m_connections.begin(), m_connections.end(),
                           [](const auto& entry) { return entry.second.stage == Connection::Stage::Closing; });
    };
    // What was queued goes out, and the other sides answer the notices, within the wait. Their
    // answers are real traffic: under a manual clock the wait runs on real time, as waitUntil()
    // does, and moves no virtual time, so that a close does not give up before anyone could answer.
    const bool manual = Clock::isManual();
    const auto now = [manual] { return manual ? Clock::realNow() : Clock::now(); };
    const double deadline = now() + blockDurationMs / 1000.0;
    while (closing() && now() < deadline) {
        service();
        if (!closing()) {
            break;
        }
        const double slice = nextTimerSlice();
        const int socket = m_host->socket;
        enet.unlock();
        if (manual) {
            // ENet's resend times stand still with the clock: only the other sides' answers count.
            pollSocket(socket, std::min(kLongestWaitSlice, deadline - now()));
        } else {
            awaitTraffic(socket, deadline, slice);
        }
        enet.lock();
    }
    destroyHost();
}

void Peer::WaitForTraffic(unsigned timeoutMs) {
    const double deadline = Clock::now() + timeoutMs / 1000.0;
    for (;;) {
        int socket = 0;
        double slice = 0;
        {
            std::lock_guard guard(m_mutex);
            if (!m_host) {
                return;
            }
            auto enet = EnetLibrary::enter();
            service();
            if (!m_queue.empty() || Clock::now() >= deadline) {
                return;
            }
            socket = m_host->socket;
            slice = nextTimerSlice();
        }
        // Neither lock held: other threads send and receive meanwhile.
        if (awaitTraffic(socket, deadline, slice)) {
            return;
        }
    }
}

bool Peer::IsActive() const {
    std::lock_guard guard(m_mutex);
    return m_host != nullptr;
}

void Peer::AttachPlugin(PeerPlugin* plugin) {
    std::lock_guard guard(m_mutex);
    if (plugin && std::find(m_plugins.begin(), m_plugins.end(), plugin) == m_plugins.end()) {
        m_plugins.push_back(plugin);
    }
}

void Peer::DetachPlugin(PeerPlugin* plugin) {
    std::lock_guard guard(m_mutex);
    m_plugins.erase(std::remove(m_plugins.begin(), m_plugins.end(), plugin), m_plugins.end());
}

std::unique_ptr<Packet> Peer::Receive() {
    for (;;) {
        std::unique_ptr<Packet> packet;
        std::vector<PeerPlugin*> plugins;
        {
            std::lock_guard guard(m_mutex);
            if (!m_host) {
                return nullptr;
            }
            {
                auto enet = EnetLibrary::enter();
                service();
            }
            if (m_queue.empty()) {
                return nullptr;
            }
            packet = std::make_unique<Packet>(std::move(m_queue.front()));
            m_queue.pop_front();
            plugins = m_plugins;
        }
        bool keep = true;
        for (PeerPlugin* plugin : plugins) {
            if (plugin->OnReceive(packet.get()) == RR_STOP_PROCESSING_AND_DEALLOCATE) {
                keep = false;
                break;
            }
        }
        if (keep) {
            return packet;
        }
    }
}

uint32_t Peer::Send(const BitStream& stream, const SystemAddress& target, bool broadcast) {
    return Send(reinterpret_cast<const char*>(stream.GetData()), stream.GetNumberOfBytesUsed(), target, broadcast);
}

uint32_t Peer::Send(const char* data, size_t length, const SystemAddress& target, bool broadcast) {
    std::lock_guard guard(m_mutex);
    if (!m_host || length == 0 || length > kMaximumMessageLength) {
        return 0;
    }
    auto enet = EnetLibrary::enter();
    service();
    std::vector<ENetPeer*> targets;
    for (const auto& [peer, connection] : m_connections) {
        if (connection.stage == Connection::Stage::Connected && (addressOf(peer->address) == target) != broadcast) {
            targets.push_back(peer);
        }
    }
    if (!broadcast && targets.size() > 1) {
        targets.erase(targets.begin() + 1, targets.end());
    }
    ENetPacket* packet = enet_packet_create(data, length, ENET_PACKET_FLAG_RELIABLE);
    if (!packet) {
        return 0;
    }
    bool queued = false;
    for (ENetPeer* peer : targets) {
        queued = enet_peer_send(peer, kMessageChannel, packet) == 0 || queued;
    }
    if (!queued) {
        enet_packet_destroy(packet);
        return 0;
    }
    flush();
    if (++m_lastReceipt == 0) {
        ++m_lastReceipt;
    }
    return m_lastReceipt;
}

ConnectionAttemptResult Peer::Connect(const std::string& host, unsigned short port, std::string_view password,
                                      unsigned attemptCount, unsigned attemptIntervalMs) {
    std::lock_guard guard(m_mutex);
    if (!m_host || password.size() > kMaximumPasswordLength || attemptCount == 0 || attemptIntervalMs == 0) {
        return INVALID_PARAMETER;
    }
    auto address = parseAddress(host);
    if (!address) {
        return CANNOT_RESOLVE_DOMAIN_NAME;
    }
    auto enet = EnetLibrary::enter();
    if (ENetPeer* existing = find(SystemAddress(*address, port), false)) {
        return m_connections.at(existing).stage == Connection::Stage::Connected
                   ? ALREADY_CONNECTED_TO_ENDPOINT
                   : CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS;
    }
    if (liveCount() >= m_maxConnections) {
        return NO_FREE_CONNECTIONS;
    }
    ENetAddress to = enetAddress(*address, port);
    ENetPeer* peer = enet_host_connect(m_host, &to, kChannelCount, 0);
    if (!peer) {
        return NO_FREE_CONNECTIONS;
    }
    Connection connection;
    connection.outgoing = true;
    connection.stage = Connection::Stage::Connecting;
    connection.password = std::string(password);
    connection.deadline = Clock::now() + attemptCount * (attemptIntervalMs / 1000.0);
    m_connections[peer] = std::move(connection);
    enet_host_flush(m_host);
    return CONNECTION_ATTEMPT_STARTED;
}

void Peer::CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification) {
    std::lock_guard guard(m_mutex);
    if (!m_host) {
        return;
    }
    auto enet = EnetLibrary::enter();
    ENetPeer* peer = find(target, false);
    if (!peer) {
        return;
    }
    if (sendDisconnectionNotification) {
        close(peer);
    } else {
        enet_peer_reset(peer);
    }
    if (peer->state == ENET_PEER_STATE_DISCONNECTED) {
        m_connections.erase(peer);
    } else {
        m_connections.at(peer).stage = Connection::Stage::Closing;
        flush();
    }
}

ConnectionState Peer::GetConnectionState(const SystemAddress& system) const {
    std::lock_guard guard(m_mutex);
    ENetPeer* peer = m_host ? find(system, true) : nullptr;
    if (!peer) {
        return IS_NOT_CONNECTED;
    }
    switch (m_connections.at(peer).stage) {
        case Connection::Stage::Connecting:
        case Connection::Stage::Handshaking:
            return IS_CONNECTING;
        case Connection::Stage::Connected:
            return IS_CONNECTED;
        case Connection::Stage::Closing:
            return IS_DISCONNECTING;
    }
    return IS_NOT_CONNECTED;
}

std::vector<SystemAddress> Peer::GetConnectionList() const {
    std::lock_guard guard(m_mutex);
    std::vector<SystemAddress> systems;
    for (const auto& [peer, connection] : m_connections) {
        if (connection.stage == Connection::Stage::Connected) {
            systems.push_back(addressOf(peer->address));
        }
    }
    return systems;
}

void Peer::SetMaximumIncomingConnections(unsigned short count) {
    std::lock_guard guard(m_mutex);
    m_maxIncoming = count;
}

unsigned short Peer::GetMaximumIncomingConnections() const {
    std::lock_guard guard(m_mutex);
    return m_maxIncoming;
}

bool Peer::SetIncomingPassword(std::string_view password) {
    std::lock_guard guard(m_mutex);
    if (password.size() > kMaximumPasswordLength) {
        return false;
    }
    m_password = password;
    return true;
}

bool Peer::SetOfflinePingResponse(std::string_view response) {
    std::lock_guard guard(m_mutex);
    if (response.size() > kMaximumOfflinePingResponseLength) {
        return false;
    }
    m_offlineResponse = response;
    return true;
}

void Peer::SetOccasionalPing(bool doPing) {
    std::lock_guard guard(m_mutex);
    m_occasionalPing = doPing;
}

void Peer::SetTimeoutTime(unsigned timeMs, const SystemAddress& target) {
    std::lock_guard guard(m_mutex);
    const bool everyone = target == UNASSIGNED_SYSTEM_ADDRESS;
    if (everyone) {
        m_timeoutMs = timeMs;
    }
    if (!m_host) {
        return;
    }
    auto enet = EnetLibrary::enter();
    for (const auto& [peer, connection] : m_connections) {
        if (connection.stage != Connection::Stage::Connecting && (everyone || addressOf(peer->address) == target)) {
            enet_peer_timeout(peer, 0, timeMs, timeMs);
        }
    }
}

bool Peer::Ping(const std::string& host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections) {
    std::lock_guard guard(m_mutex);
    auto address = parseAddress(host);
    if (!m_host || !address) {
        return false;
    }
    std::vector<uint8_t> ping(kOfflineMagic.begin(), kOfflineMagic.end());
    ping.push_back(onlyReplyOnAcceptingConnections ? ID_UNCONNECTED_PING_OPEN_CONNECTIONS : ID_UNCONNECTED_PING);
    const uint32_t stamp = clockStamp();
    for (int shift = 24; shift >= 0; shift -= 8) {
        ping.push_back(static_cast<uint8_t>(stamp >> shift));
    }
    auto enet = EnetLibrary::enter();
    return sendDatagram(m_host, enetAddress(*address, remotePort), ping);
}

unsigned Peer::GetNumberOfAddresses() const {
    return static_cast<unsigned>(localAddresses().size());
}

std::string Peer::GetLocalIP(unsigned index) const {
    auto addresses = localAddresses();
    return index < addresses.size() ? addresses[index] : std::string();
}

SystemAddress Peer::GetInternalID() const {
    auto addresses = localAddresses();
    std::lock_guard guard(m_mutex);
    if (!m_host) {
        return UNASSIGNED_SYSTEM_ADDRESS;
    }
    return SystemAddress(addresses.empty() ? "0.0.0.0" : addresses.front(), m_host->address.port);
}

std::vector<std::string> Peer::localAddresses() const {
    std::vector<std::string> addresses;
    for (const auto& interface : net::interfaces()) {
        if (!interface.loopback) {
            for (const auto& ipv4 : interface.ipv4) {
                addresses.push_back(ipv4.address);
            }
        }
    }
    return addresses;
}

// Both locks held from here on.

void Peer::service() {
    t_servicing = this;
    ENetEvent event;
    // A datagram that cannot be sent ends ENet's call before it has sent to the other
    // connections or read anything; its commands count as sent (they go again on ENet's time-out),
    // so the next call goes on past it. A few failures in a row are as many connections failing.
    size_t failures = 0;
    for (;;) {
        const int result = enet_host_service(m_host, &event, 0);
        if (result > 0) {
            handle(event);
            failures = 0;
        } else if (result == 0 || ++failures > m_connections.size()) {
            break;
        } else {
            reportSendFailure(errno);
        }
    }
    t_servicing = nullptr;
    expireAttempts();
    expireFarewells();
}

void Peer::flush() {
    // Serviced rather than only flushed, so that a datagram that cannot be sent holds up no other.
    service();
}

void Peer::close(ENetPeer* peer) {
    // After what is queued for the other side: ENet sends the notice once all of it is acknowledged.
    enet_peer_disconnect_later(peer, ID_DISCONNECTION_NOTIFICATION);
}

void Peer::reportSendFailure(int error) {
    plat::logf("Peer: a datagram could not be sent (%s); it goes again with the next retransmission",
               std::strerror(error));
}

double Peer::nextTimerSlice() const {
    // ENet resends what is not acknowledged when a connection's next time-out comes.
    const uint32_t now = enet_time_get();
    double slice = kLongestWaitSlice;
    for (const auto& [peer, connection] : m_connections) {
        if (enet_list_empty(&peer->sentReliableCommands)) {
            continue;
        }
        const double due = ENET_TIME_LESS(peer->nextTimeout, now) ? 0.0 : (peer->nextTimeout - now) / 1000.0;
        slice = std::min(slice, due);
    }
    return slice;
}

int Peer::intercept(ENetHost* host, ENetEvent*) {
    if (!t_servicing || host != t_servicing->m_host) {
        return 0;
    }
    if (host->receivedDataLength < kOfflineMagic.size() ||
        std::memcmp(host->receivedData, kOfflineMagic.data(), kOfflineMagic.size()) != 0) {
        t_servicing->takeReceived();
        return 0;
    }
    t_servicing->handleOffline(host->receivedData, host->receivedDataLength);
    return 1;
}

// ENet forgets the messages it has received but not yet handed out when a later datagram of the
// same read ends the connection; they are taken before ENet reads the next one.
void Peer::takeReceived() {
    for (const auto& [peer, connection] : m_connections) {
        if (connection.stage != Connection::Stage::Connected || peer->state != ENET_PEER_STATE_CONNECTED) {
            continue;
        }
        uint8_t channel = 0;
        while (ENetPacket* packet = enet_peer_receive(peer, &channel)) {
            handleMessage(peer, channel, packet->data, packet->dataLength);
            enet_packet_destroy(packet);
        }
    }
}

void Peer::handleOffline(const uint8_t* data, size_t length) {
    const SystemAddress from = addressOf(m_host->receivedAddress);
    const uint8_t kind = length > kOfflineMagic.size() ? data[kOfflineMagic.size()] : 0;
    const uint8_t* rest = data + kOfflineMagic.size() + 1;
    if ((kind == ID_UNCONNECTED_PING || kind == ID_UNCONNECTED_PING_OPEN_CONNECTIONS) && length == kPingLength) {
        if (m_closing || (kind == ID_UNCONNECTED_PING_OPEN_CONNECTIONS && incomingCount() >= m_maxIncoming)) {
            return;
        }
        std::vector<uint8_t> pong(kOfflineMagic.begin(), kOfflineMagic.end());
        pong.push_back(ID_UNCONNECTED_PONG);
        pong.insert(pong.end(), rest, rest + 4);
        pong.insert(pong.end(), m_offlineResponse.begin(), m_offlineResponse.end());
        sendDatagram(m_host, m_host->receivedAddress, pong);
        std::vector<uint8_t> ping{kind};
        ping.insert(ping.end(), rest, rest + 4);
        queue(from, std::move(ping));
    } else if (kind == ID_UNCONNECTED_PONG && length >= kPongHeaderLength &&
               length <= kPongHeaderLength + kMaximumOfflinePingResponseLength) {
        std::vector<uint8_t> pong{kind};
        pong.insert(pong.end(), rest, data + length);
        queue(from, std::move(pong));
    }
}

void Peer::handle(const ENetEvent& event) {
    ENetPeer* peer = event.peer;
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            auto it = m_connections.find(peer);
            if (it == m_connections.end()) {
                Connection caller;  // until it tells its password, for as long as a caller of ours tries
                caller.deadline = Clock::now() + kCallerWindowMs / 1000.0;
                m_connections[peer] = caller;
            } else if (it->second.outgoing && it->second.stage == Connection::Stage::Connecting) {
                std::vector<uint8_t> request{kHandshakeRequest};
                request.insert(request.end(), it->second.password.begin(), it->second.password.end());
                sendReliable(peer, kHandshakeChannel, request.data(), request.size());
                it->second.stage = Connection::Stage::Handshaking;
                it->second.password.clear();
            }
            applyTimeout(peer);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
            handleMessage(peer, event.channelID, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            handleDisconnect(peer, event.data);
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
    }
}

void Peer::handleMessage(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t length) {
    auto it = m_connections.find(peer);
    if (it == m_connections.end() || length == 0) {
        return;
    }
    Connection& connection = it->second;
    const SystemAddress from = addressOf(peer->address);
    if (channel == kMessageChannel) {
        if (connection.stage == Connection::Stage::Connected) {
            queue(from, std::vector<uint8_t>(data, data + length));
        } else if (connection.outgoing && connection.stage == Connection::Stage::Handshaking && length == 1 &&
                   data[0] == ID_CONNECTION_REQUEST_ACCEPTED) {
            connection.stage = Connection::Stage::Connected;
            queue(from, {ID_CONNECTION_REQUEST_ACCEPTED});
        }
        return;
    }
    if (channel != kHandshakeChannel || connection.outgoing || connection.stage != Connection::Stage::Handshaking ||
        data[0] != kHandshakeRequest || length > 1 + kMaximumPasswordLength) {
        return;
    }
    const std::string_view offered(reinterpret_cast<const char*>(data) + 1, length - 1);
    if (offered != m_password) {
        refuse(peer, connection, ID_INVALID_PASSWORD);
    } else if (m_closing || incomingCount() >= m_maxIncoming) {
        refuse(peer, connection, ID_NO_FREE_INCOMING_CONNECTIONS);
    } else {
        const uint8_t accepted = ID_CONNECTION_REQUEST_ACCEPTED;
        sendReliable(peer, kMessageChannel, &accepted, 1);
        enet_host_flush(m_host);
        connection.stage = Connection::Stage::Connected;
        queue(from, {ID_NEW_INCOMING_CONNECTION});
    }
}

void Peer::refuse(ENetPeer* peer, Connection& connection, uint8_t reason) {
    enet_peer_disconnect(peer, reason);
    enet_host_flush(m_host);
    connection.stage = Connection::Stage::Closing;
}

void Peer::handleDisconnect(ENetPeer* peer, uint32_t data) {
    auto it = m_connections.find(peer);
    if (it == m_connections.end()) {
        return;
    }
    const Connection connection = it->second;
    m_connections.erase(it);
    const SystemAddress from = addressOf(peer->address);
    switch (connection.stage) {
        case Connection::Stage::Connected:
            // ENet reports a time-out with data 0; every notice of ours carries a reason.
            queue(from, {static_cast<uint8_t>(data == 0 ? ID_CONNECTION_LOST : ID_DISCONNECTION_NOTIFICATION)});
            break;
        case Connection::Stage::Connecting:
            // ENet had not connected this attempt yet, so the notice is a late copy of one that ended
            // an earlier connection in the same ENet slot: the attempt starts again, same deadline.
            if (ENetPeer* again = enet_host_connect(m_host, &peer->address, kChannelCount, 0)) {
                m_connections[again] = connection;
                enet_host_flush(m_host);
            } else {
                queue(from, {ID_CONNECTION_ATTEMPT_FAILED});
            }
            break;
        case Connection::Stage::Handshaking:
            if (connection.outgoing) {
                const bool refused = data == ID_INVALID_PASSWORD || data == ID_NO_FREE_INCOMING_CONNECTIONS;
                queue(from, {static_cast<uint8_t>(refused ? data : uint32_t{ID_CONNECTION_ATTEMPT_FAILED})});
            }
            break;
        case Connection::Stage::Closing:
            break;
    }
}

void Peer::expireAttempts() {
    const double now = Clock::now();
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        const Connection& connection = it->second;
        const bool attempting =
            connection.stage == Connection::Stage::Connecting || connection.stage == Connection::Stage::Handshaking;
        // A nanosecond's slack, so that steps of a manual clock that add up to the deadline reach it.
        if (!attempting || now + 1e-9 < connection.deadline) {
            ++it;
            continue;
        }
        ENetPeer* peer = it->first;
        const SystemAddress to = addressOf(peer->address);
        const bool outgoing = connection.outgoing;
        enet_peer_disconnect_now(peer, ID_DISCONNECTION_NOTIFICATION);
        it = m_connections.erase(it);
        if (outgoing) {
            queue(to, {ID_CONNECTION_ATTEMPT_FAILED});
        }
    }
}

void Peer::applyTimeout(ENetPeer* peer) const {
    if (m_timeoutMs) {
        enet_peer_timeout(peer, 0, *m_timeoutMs, *m_timeoutMs);
    }
}

void Peer::queue(const SystemAddress& from, std::vector<uint8_t> data) {
    m_queue.push_back(Packet{from, std::move(data)});
}

ENetPeer* Peer::find(const SystemAddress& system, bool includeClosing) const {
    ENetPeer* closing = nullptr;
    for (const auto& [peer, connection] : m_connections) {
        if (addressOf(peer->address) != system) {
            continue;
        }
        if (connection.stage != Connection::Stage::Closing) {
            return peer;
        }
        closing = peer;
    }
    return includeClosing ? closing : nullptr;
}

size_t Peer::incomingCount() const {
    return std::count_if(m_connections.begin(), m_connections.end(), [](const auto& entry) {
        return !entry.second.outgoing && entry.second.stage == Connection::Stage::Connected;
    });
}

size_t Peer::liveCount() const {
    return std::count_if(m_connections.begin(), m_connections.end(),
                         [](const auto& entry) { return entry.second.stage != Connection::Stage::Closing; });
}

}  // namespace plat::peer
