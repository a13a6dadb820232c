// Player records: uids, dice, and the seating list's look-ups.
#include "game/CDataPlayer.h"
#include "game/CGroupPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>

namespace {

using plat::peer::SystemAddress;

// Three seated players. The group owns the records; the plain pointers are only for the tests to
// compare with.
struct Seats {
    CGroupPlayer group;
    CDataPlayer* ann;
    CDataPlayer* bo;
    CDataPlayer* cy;

    Seats() {
        // Restarts the uid counter, so Ann, Bo and Cy are 1000000, 1000001 and 1000002 in each
        // Seats, even when one test makes two.
        CDataPlayer::resetForTesting();
        ann = group.AddPlayer(std::make_unique<CDataPlayer>("Ann"));
        bo = group.AddPlayer(std::make_unique<CDataPlayer>("Bo"));
        cy = group.AddPlayer(std::make_unique<CDataPlayer>("Cy"));
        // Only Bo gets an address, so a look-up by address can find nobody else.
        bo->m_pAddress = std::make_unique<SystemAddress>("127.0.0.1", 55001);
    }
};

TEST(CGroupPlayer, UidsCountFromOneMillionAcrossEveryRecord) {
    Seats seats;
    EXPECT_EQ(seats.ann->m_uid, 1000000u);
    EXPECT_EQ(seats.cy->m_uid, 1000002u);
    CDataPlayer elsewhere("Di");  // a record of another list takes the same counter
    EXPECT_EQ(elsewhere.m_uid, 1000003u);
    EXPECT_EQ(elsewhere.m_pAddress, nullptr);
    EXPECT_EQ(elsewhere.m_dice, (std::array<uint8_t, 5>{}));
    EXPECT_EQ(elsewhere.m_nWin + elsewhere.m_nLose + elsewhere.m_bidPoint + elsewhere.m_bidNum, 0u);
}

TEST(CGroupPlayer, NextPlayerGoesRoundTheTable) {
    Seats seats;
    EXPECT_EQ(seats.group.NextPlayer(seats.ann), seats.bo);
    EXPECT_EQ(seats.group.NextPlayer(seats.cy), seats.ann);
    EXPECT_EQ(seats.group.NextPlayer(nullptr), nullptr);

    CGroupPlayer alone;
    CDataPlayer* only = alone.AddPlayer(std::make_unique<CDataPlayer>("Ed"));
    EXPECT_EQ(alone.NextPlayer(only), only);
    // Ann sits in another list, so she has no neighbour here, not even the first seat.
    EXPECT_EQ(alone.NextPlayer(seats.ann), nullptr);
    alone.ClearPlayers();
    EXPECT_EQ(alone.NextPlayer(nullptr), nullptr);
}

TEST(CGroupPlayer, FindPlayerByUidOrAddress) {
    Seats seats;
    const SystemAddress boAddress("127.0.0.1", 55001);
    const SystemAddress stranger("127.0.0.1", 55002);
    // Uid 0 without an address names nobody.
    EXPECT_EQ(seats.group.FindPlayer(0, nullptr), nullptr);
    EXPECT_EQ(seats.group.FindPlayer(0, &boAddress), seats.bo);
    EXPECT_EQ(seats.group.FindPlayer(0, &stranger), nullptr);
    EXPECT_EQ(seats.group.FindPlayer(seats.cy->m_uid, nullptr), seats.cy);
    EXPECT_EQ(seats.group.FindPlayer(seats.ann->m_uid, &boAddress), seats.ann);  // the first match wins
}

TEST(CGroupPlayer, IndexOfAndRemovePlayerTouchOnlyTheirOwnList) {
    Seats seats;
    Seats other;
    EXPECT_EQ(seats.group.IndexOf(seats.cy), 2);
    EXPECT_EQ(seats.group.IndexOf(nullptr), -1);
    // Both Anns have uid 1000000, so this passes only if the list compares records and not uids.
    EXPECT_EQ(seats.group.IndexOf(other.ann), -1);

    // True even though nothing was removed: the result does not tell whether the player was in the
    // list.
    EXPECT_TRUE(seats.group.RemovePlayer(other.ann));
    EXPECT_EQ(other.group.IndexOf(other.ann), 0);  // still there, still alive
    EXPECT_TRUE(seats.group.RemovePlayer(seats.bo));
    // Cy moves up from 2 to 1, and Ann's next player is now Cy.
    EXPECT_EQ(seats.group.IndexOf(seats.cy), 1);
    EXPECT_EQ(seats.group.NextPlayer(seats.ann), seats.cy);
}

TEST(CGroupPlayer, RollDiceGivesEveryFaceAndNothingElse) {
    std::srand(139);
    CDataPlayer player("Ann");
    std::set<int> faces;
    // 600 rolls of five dice give 3000 faces, so a missing face is hardly chance. One value
    // outside 0..5 would make the sets differ as well.
    for (int roll = 0; roll < 600; ++roll) {
        player.RollDice();
        faces.insert(player.m_dice.begin(), player.m_dice.end());
    }
    EXPECT_EQ(faces, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
