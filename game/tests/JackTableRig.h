#pragma once
// The application hosting Black Jack on its TV table, with its own client and scripted handsets
// seated, the game started as the host room's "play" starts it; helpers to stack the shoe, move
// the table's clock and read what the handsets heard.

#include "game/CAppDice.h"
#include "game/CDataPlayer.h"
#include "game/CDiceClient.h"
#include "game/CDiceServer.h"
#include "game/CUIJackClient.h"
#include "game/CUIJackHost.h"
#include "game/CUIJackHostPlayer.h"
#include "game/tests/DiceNetworkRig.h"
#include "game/tests/GameAppRig.h"
#include "tests/support/game3d/FakeGamePlayer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace gametest {

inline std::string JackPassword() {
    return std::string("Black Jack") + CAppDice::GetVersion();
}

struct JackTableRig : GameAppRig {
    using Bytes = std::vector<uint8_t>;

    // The host's own player first, then one handset per name (none for an empty list).
    // The handset's view is `width` x `height`.
    explicit JackTableRig(std::initializer_list<const char*> names = {"Fake One"}, int width = 320, int height = 180)
        : GameAppRig(width, height) {
        run(1.2);
        closeLobby();
        startGame(names);
    }

    // Hosts the game, seats the handsets of the names (in place of any seated before) and deals
    // the first hand; again from the lobby for a new game.
    void startGame(std::initializer_list<const char*> names) {
        HostWithOwnClient(*this, "BJ--");
        fakes.clear();
        for (const char* name : names) {
            fakes.push_back(std::make_unique<support::FakeGamePlayer>(name));
        }
        for (auto& fake : fakes) {
            EXPECT_TRUE(fake->join(JackPassword()));
            EXPECT_TRUE(PumpUntil(*this, all(), [&] { return !fake->withPrefix({137}).empty(); }));
        }
        EXPECT_TRUE(PumpUntil(*this, all(), [&] { return host().GetPlayers().size() == 1 + fakes.size(); }));
        app->StartBlackJack();
        app->AskJackHand();
        EXPECT_TRUE(PumpUntil(*this, all(), [&] { return fakes.empty() || !fake().withPrefix({142, 1}).empty(); }));
        drain();
    }

    std::vector<support::FakeGamePlayer*> all() const {
        std::vector<support::FakeGamePlayer*> list;
        for (const auto& fake : fakes) {
            list.push_back(fake.get());
        }
        return list;
    }
    support::FakeGamePlayer& fake(size_t i = 0) { return *fakes[i]; }
    CDiceServer& host() { return *CAppDice::GetHost(); }
    CDiceClient& own() { return *CAppDice::GetClient(); }
    CUIJackHost& table() { return *app->JackHost(); }
    CUIJackHostPlayer& seat(int i) { return *table().Seat(i); }

    // Lets every message in flight land: loopback delivers at once, so a few rounds of pumps on
    // both sides take all of them.
    void drain() {
        for (int i = 0; i < 20; ++i) {
            for (auto& fake : fakes) {
                fake->pump();
            }
            app->Update(0.0);
        }
    }
    // Table frames of `step` seconds for `seconds`, the messages landing after each.
    void advance(double seconds, double step = 0.1) {
        for (double t = 0.0; t < seconds - 1e-9; t += step) {
            tick(step);
            drain();
        }
    }
    // The next cards the shoe deals.
    void stack(std::initializer_list<int> cards) {
        int at = host().m_nCardNext;
        for (int card : cards) {
            host().m_shoe[at++ % CDiceServer::kShoeSize] = static_cast<uint8_t>(card);
        }
    }
    static Bytes Bet(uint32_t bet) {
        Bytes bytes{142, 5};
        support::AppendU32(bytes, bet);
        return bytes;
    }
    // Both seats bet and the cards are dealt.
    void betAll(uint32_t ownBet = 100, uint32_t fakeBet = 50) {
        for (auto& fake : fakes) {
            fake->send(Bet(fakeBet));
        }
        drain();
        own().SendJackBet(ownBet);
        EXPECT_TRUE(PumpUntil(*this, all(), [&] { return table().m_nState != CUIJackHost::STATE_IDLE; }));
        drain();
    }
    size_t heard(size_t i, const Bytes& prefix) const { return fakes[i]->withPrefix(prefix).size(); }
    static std::vector<int> Cards(const CUIJackPoker& hand) { return {hand.m_cards.begin(), hand.m_cards.end()}; }

    std::vector<std::unique_ptr<support::FakeGamePlayer>> fakes;
};

}  // namespace gametest
