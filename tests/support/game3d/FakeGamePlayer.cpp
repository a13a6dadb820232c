/*
 * Plays the client side over a peer of its own. join() stores the host's address, which send(),
 * leave() and connected() all use, so it has to come first. The connection is only under way when
 * join() returns; pump() must then run until the acceptance arrives, and it sends the login from
 * there. Two free functions read and write the big-endian numbers in the messages.
 */
#include "tests/support/game3d/FakeGamePlayer.h"

#include "platform/peer/Packet.h"

#include <algorithm>

namespace support {

namespace {

constexpr uint8_t kFakePlayerFirstGameId = 135;

}  // namespace

FakeGamePlayer::FakeGamePlayer(std::string name, bool logIn) : m_name(std::move(name)), m_logIn(logIn) {
    peer.Startup(1, 0);
}

FakeGamePlayer::~FakeGamePlayer() {
    peer.Shutdown(0);
}

bool FakeGamePlayer::join(const std::string& password, unsigned short port) {
    m_host = plat::peer::SystemAddress("127.0.0.1", port);
    return peer.Connect("127.0.0.1", port, password) == plat::peer::CONNECTION_ATTEMPT_STARTED;
}

void FakeGamePlayer::pump() {
    while (std::unique_ptr<plat::peer::Packet> packet = peer.Receive()) {
        const uint8_t identifier = packet->identifier();
        if (identifier >= kFakePlayerFirstGameId) {
            // Game messages are kept whole, identifier byte included, so prefixes given to
            // withPrefix() start with it.
            messages.push_back(packet->data);
            continue;
        }
        events.push_back(identifier);
        // The text starts after the identifier and a four-byte time stamp. A packet of exactly
        // five bytes adds an empty pong, and a shorter one leaves only its event.
        if (identifier == 28 && packet->data.size() >= 5) {
            pongs.emplace_back(packet->data.begin() + 5, packet->data.end());
        }
        if (identifier == 16 && m_logIn) {
            // Login: the name, the password field and the tag, each zero-ended (both unset).
            std::vector<uint8_t> login{135};
            login.insert(login.end(), m_name.begin(), m_name.end());
            // The first zero ends the name and the other two are the empty fields, so "Ann" makes
            // a login of seven bytes.
            login.insert(login.end(), {0, 0, 0});
            send(login);
        }
    }
}

void FakeGamePlayer::send(const std::vector<uint8_t>& bytes) {
    peer.Send(reinterpret_cast<const char*>(bytes.data()), bytes.size(), m_host, false);
}

void FakeGamePlayer::leave() {
    peer.CloseConnection(m_host, true);
}

bool FakeGamePlayer::connected() const {
    return peer.GetConnectionState(m_host) == plat::peer::IS_CONNECTED;
}

std::vector<std::vector<uint8_t>> FakeGamePlayer::withPrefix(const std::vector<uint8_t>& prefix) const {
    std::vector<std::vector<uint8_t>> found;
    for (const auto& message : messages) {
        // The size test comes first so that std::equal never reads past a short message. An empty
        // prefix matches every message.
        if (message.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), message.begin())) {
            found.push_back(message);
        }
    }
    return found;
}

// Bytes 0, 0, 1, 2 give 258. Reading stops at the end of the data without padding, so 1, 2 alone
// also gives 258, and an offset past the end gives 0.
uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && offset + i < bytes.size(); ++i) {
        value = (value << 8) | bytes[offset + i];
    }
    return value;
}

void AppendU32(std::vector<uint8_t>& bytes, uint32_t value) {
    // The highest byte goes first: 258 is appended as 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

}  // namespace support
