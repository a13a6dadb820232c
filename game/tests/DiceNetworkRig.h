#pragma once
// The application hosting Liar's Dice with its own client joined, and scripted handsets around it,
// all pumped together on the manual clock; and readers for the raw bytes the handsets hear.

#include "game/CAppDice.h"
#include "game/CDataPlayer.h"
#include "game/CDiceClient.h"
#include "game/CDiceServer.h"
#include "game/tests/GameAppRig.h"
#include "tests/support/game3d/FakeGamePlayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gametest {

inline std::string DicePassword() {
    return std::string("Liar's Dice") + CAppDice::GetVersion();
}

// Application frames of 5 ms on the manual clock, with `between` run after each, until `done`
// (false after 20 s).
inline bool PumpUntil(GameAppRig& rig, const std::function<void()>& between, const std::function<bool()>& done) {
    for (int step = 0; step < 4000; ++step) {
        if (done()) {
            return true;
        }
        rig.app->Update(0.0);
        rig.view().clock().advance(0.005);
        between();
    }
    return done();
}

inline bool PumpUntil(GameAppRig& rig, const std::vector<support::FakeGamePlayer*>& fakes,
                      const std::function<bool()>& done) {
    return PumpUntil(
        rig,
        [&] {
            for (support::FakeGamePlayer* fake : fakes) {
                fake->pump();
            }
        },
        done);
}

// Starts the host of the game (Liar's Dice unless named), joins the handset's own client to it
// and opens the host's waiting room, as the lobby does.
inline void HostWithOwnClient(GameAppRig& rig, const char* gameCode = "LD--") {
    std::memcpy(rig.app->m_gameCode, gameCode, 4);
    rig.app->StartHost();
    CDiceClient& client = *CAppDice::GetClient();
    client.m_strHost = rig.app->GetHostPingPong();
    client.m_addrHost = plat::peer::SystemAddress("127.0.0.1", CAppDice::kHostPort);
    ASSERT_TRUE(client.Connect(true));
    rig.app->GoRoomHost();
    ASSERT_TRUE(PumpUntil(rig, std::vector<support::FakeGamePlayer*>{}, [&] { return client.m_pPlayerMe != nullptr; }));
}

// Joins a handset and waits for its own player list.
inline void JoinFake(GameAppRig& rig, support::FakeGamePlayer& fake, const std::vector<support::FakeGamePlayer*>& all) {
    ASSERT_TRUE(fake.join(DicePassword()));
    ASSERT_TRUE(PumpUntil(rig, all, [&] { return !fake.withPrefix({137}).empty(); }));
}

// The (uid, name) entries of a raw player list.
inline std::vector<std::pair<uint32_t, std::string>> ListOf(const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<uint32_t, std::string>> entries;
    size_t at = 3;
    const size_t count = bytes.size() >= 3 ? (bytes[1] << 8 | bytes[2]) : 0;
    for (size_t i = 0; i < count && at + 6 <= bytes.size(); ++i) {
        const uint32_t uid = support::ReadU32(bytes, at);
        const size_t length = bytes[at + 4] << 8 | bytes[at + 5];
        entries.emplace_back(uid, std::string(bytes.begin() + at + 6, bytes.begin() + at + 6 + length));
        at += 6 + length;
    }
    return entries;
}

inline std::vector<std::string> NamesOf(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> names;
    for (const auto& entry : ListOf(bytes)) {
        names.push_back(entry.second);
    }
    return names;
}

// A raw player list.
inline std::vector<uint8_t> ListBytes(const std::vector<std::pair<uint32_t, std::string>>& entries) {
    std::vector<uint8_t> bytes{137, 0, static_cast<uint8_t>(entries.size())};
    for (const auto& [uid, name] : entries) {
        support::AppendU32(bytes, uid);
        bytes.insert(bytes.end(), {0, static_cast<uint8_t>(name.size())});
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
    return bytes;
}

inline std::vector<uint8_t> TurnBytes(uint32_t uid, uint8_t face, uint8_t quantity) {
    std::vector<uint8_t> bytes{141, 3};
    support::AppendU32(bytes, uid);
    bytes.insert(bytes.end(), {face, quantity});
    return bytes;
}

}  // namespace gametest
