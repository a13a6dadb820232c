/*
 * Wraps one network peer for the host and client classes built on it: its life, its sends, its log
 * and the strings in its messages. Startup makes the peer and attaches this object as its plugin,
 * and must come before StartPeer or StartServer, which open the port. From then on Update drains
 * the peer, and packets are handled in OnReceive on the way. Disconnect stops the peer but keeps
 * it for another start, while Shutdown gives it away, after which the calls that need a peer fail
 * or do nothing.
 */
#include "game/CMnetRak.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/Packet.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The line logged after the sender for each system message; none for the others.
const char* systemMessageLine(uint8_t identifier) {
    switch (identifier) {
        case plat::peer::ID_UNCONNECTED_PING:
            return "ID_UNCONNECTED_PING\n";
        case plat::peer::ID_UNCONNECTED_PING_OPEN_CONNECTIONS:
            return "ID_UNCONNECTED_PING_OPEN_CONNECTIONS\n";
        case plat::peer::ID_CONNECTION_REQUEST_ACCEPTED:
            return "ID_CONNECTION_REQUEST_ACCEPTED\n";
        case plat::peer::ID_CONNECTION_ATTEMPT_FAILED:
            return "ID_CONNECTION_ATTEMPT_FAILED\n";
        case plat::peer::ID_ALREADY_CONNECTED:
            return "ID_ALREADY_CONNECTED\n";
        case plat::peer::ID_NEW_INCOMING_CONNECTION:
            return "ID_NEW_INCOMING_CONNECTION\n";
        case plat::peer::ID_NO_FREE_INCOMING_CONNECTIONS:
            return "ID_NO_FREE_INCOMING_CONNECTIONS: The server is full.\n";
        case plat::peer::ID_DISCONNECTION_NOTIFICATION:
            return "ID_DISCONNECTION_NOTIFICATION\n";
        case plat::peer::ID_CONNECTION_LOST:
            return "ID_CONNECTION_LOST\n";
        case plat::peer::ID_INVALID_PASSWORD:
            return "ID_INVALID_PASSWORD\n";
        case plat::peer::ID_UNCONNECTED_PONG:
            return "ID_UNCONNECTED_PONG\n";
        case plat::peer::ID_REMOTE_DISCONNECTION_NOTIFICATION:
            return "ID_REMOTE_DISCONNECTION_NOTIFICATION: Another client has disconnected.\n";
        case plat::peer::ID_REMOTE_CONNECTION_LOST:
            return "ID_REMOTE_CONNECTION_LOST: Another client has lost the connection.\n";
        case plat::peer::ID_REMOTE_NEW_INCOMING_CONNECTION:
            return "ID_REMOTE_NEW_INCOMING_CONNECTION: Another client has connected.\n";
        default:
            return nullptr;
    }
}

}  // namespace

CMnetRak::CMnetRak() {
    const std::string password = plat::Settings::shared().string(plat::SettingKeys::gamePassword);
    std::strncpy(m_szPassword, password.c_str(), sizeof(m_szPassword) - 1);
}

CMnetRak::~CMnetRak() = default;

plat::peer::PluginReceiveResult CMnetRak::OnReceive(plat::peer::Packet* packet) {
    const uint8_t identifier = packet->identifier();
    char progressLine[80] = {};
    const char* line = systemMessageLine(identifier);
    if (identifier == plat::peer::ID_DOWNLOAD_PROGRESS) {
        plat::peer::BitStream stream(packet->data.data(), packet->data.size());
        uint32_t progress = 0, total = 0, partLength = 0;
        // A short message logs the numbers it has, the rest as 0.
        (void)(stream.IgnoreBytes(1) && stream.Read(progress) && stream.Read(total) && stream.Read(partLength));
        // The longest text, with three numbers of 11 characters, is 70 characters, so it fits the
        // 80 bytes with its terminator.
        std::snprintf(progressLine, sizeof progressLine, "ID_DOWNLOAD_PROGRESS: %d/%d (part %d bytes)",
                      static_cast<int>(progress), static_cast<int>(total), static_cast<int>(partLength));
        line = progressLine;
    }
    // The sender and the message's line are one line of the log.
    Log("%s =>(%d) %s", packet->systemAddress.ToString(true, '|').c_str(), identifier, line ? line : "");
    return plat::peer::RR_CONTINUE_PROCESSING;
}

void CMnetRak::Startup() {
    m_pPeer = std::make_unique<plat::peer::Peer>();
    const unsigned count = m_pPeer->GetNumberOfAddresses();
    for (unsigned i = 0; i < count; ++i) {
        Log("IP(%d): %s\n", static_cast<int>(i), m_pPeer->GetLocalIP(i).c_str());
    }
    Log("--- Total Network Address: %d\n", static_cast<int>(count));
    m_pPeer->AttachPlugin(this);
    m_pPeer->SetOccasionalPing(true);
    m_pPeer->SetTimeoutTime(kTimeoutMs, plat::peer::UNASSIGNED_SYSTEM_ADDRESS);
    m_bRunning = 1;
}

void CMnetRak::Shutdown() {
    m_bRunning = 0;
    // Called before the test for a peer, so a derived class drops its waiting state even when no
    // peer was made.
    OnClose();
    if (!m_pPeer) {
        return;
    }
    // Detached first, because the peer lives on in the background and must not call back into this
    // object. The move leaves m_pPeer null, so a second Shutdown ends at the test above.
    m_pPeer->DetachPlugin(this);
    // The others are told now; their answers are awaited off the main loop, and a quit waits.
    plat::peer::Peer::ShutdownInBackground(std::move(m_pPeer), kShutdownBlockMs);
}

void CMnetRak::Update() {
    if (!m_bRunning || !m_pPeer) {
        return;
    }
    // The returned packets are dropped here on purpose: OnReceive has had them by then.
    while (m_pPeer->Receive()) {
    }
}

bool CMnetRak::SendBitStream(const plat::peer::BitStream& stream, const plat::peer::SystemAddress& address,
                             bool broadcast) {
    return m_pPeer && m_pPeer->Send(stream, address, broadcast) != 0;
}

bool CMnetRak::SendData(const char* data, int length, const plat::peer::SystemAddress& address) {
    // The length is tested before the cast, since a negative one would turn into a huge size_t.
    return m_pPeer && length > 0 && m_pPeer->Send(data, static_cast<size_t>(length), address, false) != 0;
}

void CMnetRak::Log(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    // The text is formatted twice, first only to measure it. A va_list is used up by one pass, so
    // the measuring pass gets the copy. The second pass writes its terminator onto the string's
    // own, hence size() + 1. A format error gives a negative length and an empty line.
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(line.data(), line.size() + 1, format, arguments);
    }
    va_end(arguments);
    // The log ends each line itself.
    while (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    plat::logDebug(line);
}

int CMnetRak::WaitConnectResult() {
    if (!m_pPeer) {
        return 0;
    }
    for (;;) {
        // A peer that is not started hears nothing, ever.
        if (!m_pPeer->IsActive()) {
            return 0;
        }
        // Blocks the caller until one of three answers arrives, and returns its identifier; other
        // packets that come meanwhile are taken off the queue and dropped. The result 0 means no
        // peer, or one that is not running.
        while (auto packet = m_pPeer->Receive()) {
            const int identifier = packet->identifier();
            if (identifier == plat::peer::ID_CONNECTION_REQUEST_ACCEPTED ||
                identifier == plat::peer::ID_CONNECTION_ATTEMPT_FAILED ||
                identifier == plat::peer::ID_NO_FREE_INCOMING_CONNECTIONS) {
                return identifier;
            }
        }
        m_pPeer->WaitForTraffic(kConnectWaitMs);
    }
}

bool CMnetRak::StartPeer(unsigned short maxConnections, unsigned short port, bool) {
    return m_pPeer && m_pPeer->Startup(maxConnections, port) == plat::peer::RAKNET_STARTED;
}

bool CMnetRak::StartServer(unsigned short maxIncoming, unsigned short port, const char* password, bool ipv4) {
    if (!StartPeer(maxIncoming, port, ipv4)) {
        return false;
    }
    m_pPeer->SetMaximumIncomingConnections(maxIncoming);
    const std::string text = password ? password : m_szPassword;
    m_pPeer->SetIncomingPassword(text);
    Log("=== Server IP [%s] ===\n\n", m_pPeer->GetInternalID().ToString(true, '|').c_str());
    m_pPeer->SetOfflinePingResponse(text);
    return true;
}

void CMnetRak::Disconnect(double seconds) {
    if (m_pPeer) {
        // The main loop waits for no answer; a later start on the port takes it straight back.
        m_pPeer->StopInBackground(static_cast<unsigned>(std::lround(std::max(0.0, seconds) * 1000.0)));
    }
}

void CMnetRak::PingLan(unsigned short port) {
    if (m_pPeer) {
        m_pPeer->Ping(plat::Settings::shared().string(plat::SettingKeys::gameBroadcastAddress, kBroadcastAddress), port,
                      false);
    }
}

void CMnetRak::WriteString(plat::peer::BitStream& stream, const std::string& text) {
    // A 16-bit byte count, then the bytes without a terminator: "abc" takes 5 bytes. ReadString
    // takes the count as signed, so a text must stay within 32767 bytes.
    stream.Write(static_cast<uint16_t>(text.size()));
    stream.Write(text.data(), text.size());
}

bool CMnetRak::ReadString(plat::peer::BitStream& stream, char* buffer, int size) {
    int16_t length = 0;
    if (!stream.Read(length)) {
        return false;
    }
    // An empty string succeeds but leaves the buffer as it was, so the caller must have set it
    // beforehand.
    if (length < 1) {
        return true;
    }
    const size_t whole = static_cast<size_t>(length);
    if (stream.GetNumberOfUnreadBits() < whole * 8) {
        return false;
    }
    // A text too long for the buffer is cut, not refused. With size 8 and 10 bytes sent, 7 are
    // kept, the terminator goes to index 7 and the last 3 are skipped, so that the next field is
    // read from its proper place.
    const size_t kept = size < 1 ? 0 : std::min(whole, static_cast<size_t>(size - 1));
    if (size >= 1) {
        stream.Read(buffer, kept);
        buffer[kept] = '\0';
    }
    stream.IgnoreBytes(whole - kept);
    return true;
}
