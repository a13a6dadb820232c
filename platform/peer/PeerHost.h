#pragma once
// One started ENet host and its connections: it services ENet, handles its events, the
// handshake and the offline pings, gives up attempts and goodbyes whose time is up, and queues
// what the application hears. A Peer owns it while started; closing in the background it moves to
// ClosingPeers, and a Peer starting on its port takes it back. Not thread-safe: its owner guards
// it, and calls into it only inside an EnetLibrary scope (its destructor enters one itself).
// Internal to platform/peer.

#include "platform/core/Farewells.h"
#include "platform/peer/EnetLibrary.h"
#include "platform/peer/Packet.h"
#include "platform/peer/PeerSettings.h"
#include "platform/peer/PeerTypes.h"
#include "platform/peer/SystemAddress.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace plat::peer {

class PeerHost {
public:
    // At most this long between two runs of ENet's timers while a wait blocks.
    static constexpr double kLongestWaitSlice = 0.1;

    // Binds every IPv4 address on `port`; none when the port is taken.
    static std::unique_ptr<PeerHost> create(unsigned short maxConnections, unsigned short port);
    ~PeerHost();
    PeerHost(const PeerHost&) = delete;
    PeerHost& operator=(const PeerHost&) = delete;

    void setSettings(PeerSettings settings) { m_settings = std::move(settings); }
    unsigned short port() const;
    int socket() const;

    // Taken over by a peer starting on its port, for `maxConnections`: false, nothing changed,
    // when it has too few slots for them.
    bool takeOver(unsigned short maxConnections, PeerSettings settings);
    // Closes every connection with a notice and gives up each goodbye `blockDurationMs` from now;
    // meanwhile it answers no ping and takes no caller. False when nothing is left to wait for.
    bool closeInBackground(unsigned blockDurationMs);
    // The milliseconds until its last background goodbye is given up.
    unsigned remainingFarewellMs() const;
    // One step of a close in the background; true once every goodbye was answered or given up.
    bool serviceFarewell();
    // Closes every connection with a notice and waits up to `blockDurationMs` for the goodbyes to
    // be answered, letting other threads into ENet while it waits.
    void shutdown(unsigned blockDurationMs, EnetLibrary::Scope& enet);

    // Runs ENet: sends what is queued, takes what arrived and handles its events.
    void service();
    bool hasPacket() const { return !m_queue.empty(); }
    Packet takePacket();
    // Seconds until ENet next has to resend, at most kLongestWaitSlice.
    double nextTimerSlice() const;

    // Queues one message for `target`, or with `broadcast` for all but it; false when none took it.
    bool send(const char* data, size_t length, const SystemAddress& target, bool broadcast);
    ConnectionAttemptResult connect(uint32_t address, unsigned short port, std::string_view password,
                                    unsigned attemptCount, unsigned attemptIntervalMs);
    void closeConnection(const SystemAddress& target, bool sendDisconnectionNotification);
    ConnectionState connectionState(const SystemAddress& system) const;
    std::vector<SystemAddress> connectionList() const;
    void setTimeout(unsigned timeMs, const SystemAddress& target);
    bool ping(uint32_t address, unsigned short port, bool onlyReplyOnAcceptingConnections);

private:
    static constexpr uint8_t kMessageChannel = 0;
    static constexpr uint8_t kHandshakeChannel = 1;
    static constexpr size_t kChannelCount = 2;

    struct Connection {
        enum class Stage { Connecting, Handshaking, Connected, Closing };
        bool outgoing = false;
        Stage stage = Stage::Handshaking;
        std::string password;           // outgoing: sent once ENet connects
        double deadline = 0;            // until connected: when the attempt is given up
        std::optional<double> closeBy;  // closing in the background: when the goodbye is given up
    };

    PeerHost(_ENetHost* host, unsigned short maxConnections);

    static int intercept(_ENetHost* host, _ENetEvent* event);
    // Closes every connection with a notice and sends what it can now.
    void closeAll();
    bool closingAny() const;
    size_t farewellCount() const;
    // Gives up the background goodbyes whose time is up, and lets the token go when none is left.
    void expireFarewells();
    void flush();
    // The notice for one connection, after what is queued for it.
    void close(_ENetPeer* peer);
    void handle(const _ENetEvent& event);
    void handleMessage(_ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t length);
    void handleDisconnect(_ENetPeer* peer, uint32_t data);
    void handleOffline(const uint8_t* data, size_t length);
    void takeReceived();
    void expireAttempts();
    void refuse(_ENetPeer* peer, Connection& connection, uint8_t reason);
    void applyTimeout(_ENetPeer* peer) const;
    void queue(const SystemAddress& from, std::vector<uint8_t> data);
    _ENetPeer* find(const SystemAddress& system, bool includeClosing) const;
    size_t incomingCount() const;
    size_t liveCount() const;

    _ENetHost* m_host;
    unsigned short m_maxConnections;
    PeerSettings m_settings;
    std::map<_ENetPeer*, Connection> m_connections;
    std::deque<Packet> m_queue;
    Farewells::Token m_farewell;  // held while connections close in the background
    bool m_closing = false;       // closing in the background: answers no ping, takes no caller
};

}  // namespace plat::peer
