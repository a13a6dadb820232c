#pragma once
// A game host as a handset's client sees it, scripted by a test: a peer on a port that answers
// LAN pings with a given advertisement, accepts callers that give its password and records their
// logins. It writes the game's wire bytes itself. Nothing happens between calls: pump() serves
// the peer.

#include "platform/peer/Peer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace support {

class FakeGameHost {
public:
    FakeGameHost(const std::string& password, const std::string& advertisement, unsigned short port = 55015);
    ~FakeGameHost();
    FakeGameHost(const FakeGameHost&) = delete;
    FakeGameHost& operator=(const FakeGameHost&) = delete;

    bool started() const { return m_started; }
    // Takes every waiting packet: records callers, logins (the name up to its zero) and the rest.
    void pump();
    // Raw bytes to every caller.
    void sendAll(const std::vector<uint8_t>& bytes);
    // Closes every connection with a notice.
    void closeAll();

    std::vector<plat::peer::SystemAddress> callers;  // those who came in (19)
    std::vector<std::string> logins;
    int departures = 0;                          // callers that left with a notice (21)
    std::vector<std::vector<uint8_t>> messages;  // game messages other than logins

    plat::peer::Peer peer;

private:
    bool m_started = false;
};

}  // namespace support
