#pragma once
// The game's network layer, base of the host and the client. It owns one peer, plugs itself into
// it, and logs every packet the peer hands out; the pump (Update) runs on the game's main loop,
// so every packet is handled there. Game messages carry their identifier in byte 0 (see
// GameMessages.h).
//
// The connection password that host and client pass in (the game name followed by the version
// text) is a version check, not a secret; it is never printed. m_szPassword comes from the
// setting "gamePassword" (empty when unset) and travels in clear inside the login message.

#include "platform/peer/BitStream.h"
#include "platform/peer/Peer.h"
#include "platform/peer/PeerPlugin.h"
#include "platform/peer/SystemAddress.h"

#include <cstdint>
#include <memory>
#include <string>

class CMnetRak : public plat::peer::PeerPlugin {
public:
    static constexpr unsigned kTimeoutMs = 18000;
    static constexpr unsigned kShutdownBlockMs = 800;
    static constexpr unsigned kConnectWaitMs = 100;
    static constexpr const char* kBroadcastAddress = "255.255.255.255";

    CMnetRak();
    // Releases nothing itself: the owner calls Shutdown() first.
    ~CMnetRak() override;
    CMnetRak(const CMnetRak&) = delete;
    CMnetRak& operator=(const CMnetRak&) = delete;

    // Logs the packet's sender and identifier, and a line for the system messages it knows.
    plat::peer::PluginReceiveResult OnReceive(plat::peer::Packet* packet) override;

    // Makes the peer and attaches to it; StartPeer() or StartServer() starts it.
    virtual void Startup();
    // Tells every connected system goodbye and lets the peer go; it is closed in the background
    // (see Peer::ShutdownInBackground), so the main loop never waits for the others' answers, and
    // a peer started on its port meanwhile takes the port over at once.
    virtual void Shutdown();
    // Hands every waiting packet to OnReceive, while running.
    virtual void Update();
    // To `address` only, or with `broadcast` to every connected system but `address`.
    virtual bool SendBitStream(const plat::peer::BitStream& stream, const plat::peer::SystemAddress& address,
                               bool broadcast);
    virtual bool SendData(const char* data, int length, const plat::peer::SystemAddress& address);
    // printf-style, a debug line of the log (trailing newlines dropped).
    virtual void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Takes packets until 16, 17 or 20 arrives and returns it, waiting on the peer's traffic
    // (at most kConnectWaitMs at a time) while none is there; 0 when there is no started peer.
    virtual int WaitConnectResult();
    // Run by Shutdown() before the peer stops.
    virtual void OnClose() = 0;

    // The peer binds IPv4 only, whatever `ipv4` says.
    bool StartPeer(unsigned short maxConnections, unsigned short port, bool ipv4);
    // Starts the peer for `maxIncoming` callers who give `password` (m_szPassword when null),
    // which also answers offline pings until the host sets its advertisement.
    bool StartServer(unsigned short maxIncoming, unsigned short port, const char* password, bool ipv4);
    // Stops the peer at once; its notices are awaited up to `seconds` in the background (see
    // Peer::StopInBackground). Keeps it for a later start.
    void Disconnect(double seconds);
    // An offline ping to every host of the LAN on `port`: the setting "gameBroadcastAddress", or
    // the limited broadcast address.
    void PingLan(unsigned short port);

    // A text field: u16 length, then the bytes with no terminating zero.
    static void WriteString(plat::peer::BitStream& stream, const std::string& text);
    // Reads a text field into `buffer`, cut to `size` - 1 bytes and zero-ended; the stream moves
    // past the whole text. A length below 1, or a text running past the end, leaves the buffer
    // as it was. False when the stream was short.
    static bool ReadString(plat::peer::BitStream& stream, char* buffer, int size);

    plat::peer::Peer* GetPeer() const { return m_pPeer.get(); }
    // The peer is made and bound to its port.
    bool IsStarted() const { return m_pPeer && m_pPeer->IsActive(); }

protected:
    std::unique_ptr<plat::peer::Peer> m_pPeer;
    char m_szPassword[128] = {};
    uint8_t m_bRunning = 0;
};
