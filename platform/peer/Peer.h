#pragma once
// A network peer: one UDP socket (an ENet host) on every IPv4 address of a port, holding reliable,
// ordered connections to other peers. A host accepts callers that know its password, up to its
// maximum incoming connections; a caller connects with a password and hears 16 or a refusal.
// Outcomes and messages come out of Receive() as packets whose byte 0 is an identifier of
// MessageIdentifiers.h, or the application's own.
//
// The peer has no thread of its own: ENet is serviced in Receive() and in every send, each send
// leaves at once (it is flushed before the call returns), and nothing happens between calls.
// Every call takes the peer's lock, so any thread may call; plugins run after it is released.
// Every time-out reads plat::Clock. Calls on a peer that is not started do nothing.
//
// Connection handshake, ours, over ENet:
//   caller -> host, ENet channel 1: kHandshakeRequest, then the password (0..400 bytes).
//   host -> caller, first message of ENet channel 0: the one byte 16 (accepted), so that it
//       precedes every message of the host. The host hears 19.
//   host refuses: ENet disconnect with data 24 (wrong password: bytes or length differ) or 20
//       (no free incoming connection). A close with a notice sends data 21; a connection whose
//       other side stops answering for the time-out ends in 22.
//   A caller that is not accepted within attempts x interval gives up with 17; a host lets a
//   caller go that has not told a password within kCallerWindowMs (12 x 500 ms).
//   Anything else on channel 1, and channel 0 messages before acceptance, are dropped.
//
// Offline ping, a plain UDP datagram to the port, caught before ENet reads it:
//   ping, 13 bytes: 0-7 kOfflineMagic; 8 kind: 1 (ID_UNCONNECTED_PING, any peer answers) or 2
//       (ID_UNCONNECTED_PING_OPEN_CONNECTIONS, only a peer with a free incoming connection
//       answers); 9-12 the pinger's u32 time stamp, big-endian.
//   pong, 13 + n bytes (n <= 400): 0-7 kOfflineMagic; 8 the byte 28; 9-12 the ping's time
//       stamp as it came; 13.. the answering peer's offline ping response.
//   The pinged peer hands its application a packet of 5 bytes, the kind and the stamp; the
//   pinger gets 28, the stamp, then the response. Datagrams with the magic and any other
//   length or kind are dropped.

#include "platform/peer/BitStream.h"
#include "platform/peer/Packet.h"
#include "platform/peer/PeerSettings.h"
#include "platform/peer/PeerTypes.h"
#include "platform/peer/SystemAddress.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::peer {

class PeerHost;
class PeerPlugin;

class Peer {
public:
    static constexpr size_t kMaximumPasswordLength = 400;
    static constexpr size_t kMaximumOfflinePingResponseLength = 400;
    static constexpr size_t kMaximumMessageLength = 64 * 1024;
    static constexpr std::array<uint8_t, 8> kOfflineMagic = {'L', 'u', 'm', 'o', 'P', 'e', 'e', 'r'};
    static constexpr size_t kPingLength = 13;
    static constexpr size_t kPongHeaderLength = 13;
    static constexpr uint8_t kHandshakeRequest = 'P';
    static constexpr unsigned kCallerWindowMs = 6000;

    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Binds every IPv4 address on `port` (0: any free port) for up to `maxConnections`
    // connections, incoming and outgoing together. A port taken by another socket fails; one a
    // peer of this process still holds while it closes in the background is handed over at once,
    // with the goodbyes on their way, which this peer's own service then carries to their end.
    StartupResult Startup(unsigned short maxConnections, unsigned short port);
    // Closes every connection with a notice, sent once what was queued for it has gone out and
    // been acknowledged; waits up to `blockDurationMs` for that and for the other sides to
    // answer, then lets the socket go. Startup() may follow on the same object. Under a manual
    // clock the answers are real traffic and the wait real time, as plat::testing::waitUntil's.
    void Shutdown(unsigned blockDurationMs);
    // The same for a peer nobody uses any more, without waiting: the notices leave before it
    // returns, and a timer services the peer until every other side answered or `blockDurationMs`
    // passed on plat::Clock; then it ends. The close is a plat::Farewells goodbye, so that a quit
    // waits for it; a Startup() on its port takes its socket and its goodbyes over.
    static void ShutdownInBackground(std::unique_ptr<Peer> peer, unsigned blockDurationMs);
    // Shutdown() without the wait, for a peer that may start again: it stops at once, its
    // goodbyes go on in the background as ShutdownInBackground's do, and a Startup() on the same
    // port takes the port (and what is left of them) straight back.
    void StopInBackground(unsigned blockDurationMs);
    bool IsActive() const;

    // Plugins are not owned: detach one before it goes.
    void AttachPlugin(PeerPlugin* plugin);
    void DetachPlugin(PeerPlugin* plugin);

    // The next packet, after the plugins have seen it; none when nothing is waiting.
    std::unique_ptr<Packet> Receive();
    // Blocks until a packet is waiting for Receive(), a datagram reaches the socket or
    // `timeoutMs` pass on plat::Clock, whichever comes first (under a manual clock: a datagram
    // already there, else the clock's time). At once when not started.
    void WaitForTraffic(unsigned timeoutMs);

    // Sends one message reliably and in order to `target`, or with `broadcast` to every
    // connected system but `target` (UNASSIGNED_SYSTEM_ADDRESS: all). Returns a receipt number,
    // or 0 when nothing was queued: not started, no such connected system, an empty message or
    // one over kMaximumMessageLength.
    uint32_t Send(const BitStream& stream, const SystemAddress& target, bool broadcast);
    uint32_t Send(const char* data, size_t length, const SystemAddress& target, bool broadcast);

    // Starts connecting to `host` (dotted IPv4) with `password`; the outcome comes later as 16,
    // 17, 20 or 24.
    ConnectionAttemptResult Connect(const std::string& host, unsigned short port, std::string_view password,
                                    unsigned attemptCount = 12, unsigned attemptIntervalMs = 500);
    // With a notice the other side hears 21 after what was queued for it; without, the connection
    // is dropped silently and the other side loses it after its time-out (22). This side hears
    // nothing more of it.
    void CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification);
    ConnectionState GetConnectionState(const SystemAddress& system) const;
    // The systems whose connection is up (accepted), either way.
    std::vector<SystemAddress> GetConnectionList() const;

    // These settings stay across Shutdown() and Startup().
    void SetMaximumIncomingConnections(unsigned short count);
    unsigned short GetMaximumIncomingConnections() const;
    // False, keeping the old one, for more than kMaximumPasswordLength bytes.
    bool SetIncomingPassword(std::string_view password);
    // False, keeping the old one, for more than kMaximumOfflinePingResponseLength bytes.
    bool SetOfflinePingResponse(std::string_view response);
    // ENet pings every connection while it is idle whatever this says; the setting is kept.
    void SetOccasionalPing(bool doPing);
    // Time without answer after which a connection is lost, for `target` or, with
    // UNASSIGNED_SYSTEM_ADDRESS, for every connection now and later.
    void SetTimeoutTime(unsigned timeMs, const SystemAddress& target);

    // Sends an offline ping to `host` (dotted IPv4, broadcast addresses too) from this peer's
    // socket. False when not started or the host is not an address.
    bool Ping(const std::string& host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections);

    // The host's IPv4 addresses, loopback left out.
    unsigned GetNumberOfAddresses() const;
    std::string GetLocalIP(unsigned index) const;
    // The first of those (or 0.0.0.0) with the bound port; unassigned when not started.
    SystemAddress GetInternalID() const;

private:
    // Closes `host` with a notice and hands it to ClosingPeers until its goodbyes were answered or
    // `blockDurationMs` passed.
    static void closeInBackground(std::unique_ptr<PeerHost> host, unsigned blockDurationMs);
    // The host hears the settings as they are now.
    void settingsChanged();
    std::vector<std::string> localAddresses() const;

    mutable std::mutex m_mutex;        // guards everything below
    std::unique_ptr<PeerHost> m_host;  // while started
    PeerSettings m_settings;
    bool m_occasionalPing = false;
    uint32_t m_lastReceipt = 0;
    std::vector<PeerPlugin*> m_plugins;
};

}  // namespace plat::peer
