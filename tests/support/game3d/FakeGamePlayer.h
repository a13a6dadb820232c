#pragma once
// A handset's player as a game host sees it, scripted by a test: a peer of its own that joins a
// host with a given password, logs in by name once accepted, and records what the host sends. It
// writes the game's wire bytes itself, with no help from the game's codec. Nothing happens between
// calls: pump() serves the peer.

#include "platform/peer/Peer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace support {

class FakeGamePlayer {
public:
    // Without `logIn` it stays connected without a login.
    explicit FakeGamePlayer(std::string name, bool logIn = true);
    ~FakeGamePlayer();
    FakeGamePlayer(const FakeGamePlayer&) = delete;
    FakeGamePlayer& operator=(const FakeGamePlayer&) = delete;

    // Starts connecting to 127.0.0.1:`port`.
    bool join(const std::string& password, unsigned short port = 55015);
    // Takes every waiting packet: on acceptance sends the login, records the rest.
    void pump();
    // Sends raw bytes to the host.
    void send(const std::vector<uint8_t>& bytes);
    // Closes the connection with a notice.
    void leave();

    // The messages of the game's own identifiers (135 on), as they came.
    std::vector<std::vector<uint8_t>> messages;
    // The peer's outcomes: 16 accepted, 17, 20, 21, 22, 24, 28.
    std::vector<int> events;
    // What followed the time stamp in each answer to a ping.
    std::vector<std::string> pongs;
    bool connected() const;

    // The messages whose first bytes are `prefix`.
    std::vector<std::vector<uint8_t>> withPrefix(const std::vector<uint8_t>& prefix) const;

    plat::peer::Peer peer;

private:
    std::string m_name;
    bool m_logIn;
    plat::peer::SystemAddress m_host;
};

// Big-endian u32 at `offset` of `bytes`.
uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t offset);
void AppendU32(std::vector<uint8_t>& bytes, uint32_t value);

}  // namespace support
