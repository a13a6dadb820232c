// A Liar's Dice round hosted through the bridge on a loopback dongle: the projector gets the
// table as JPEG pictures, the dice under their cups while the round runs and uncovered once a
// challenge is settled.

#include "app/receivers/ZKDeviceController.h"
#include "game/CDiceClient.h"
#include "game/CThreadWait.h"
#include "game/CUILobby.h"
#include "game/CUIRoomHost.h"
#include "game/tests/DecodedPicture.h"
#include "game/tests/DiceNetworkRig.h"
#include "game/tests/GameBridgeRig.h"
#include "game/tests/TableDongle.h"
#include "tests/support/app/LoopbackDongle.h"
#include "tests/support/game3d/FakeGamePlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace gametest {
namespace {

constexpr uint32_t kDiceTvPictureTag = 2;

// Ivory die pixels of seat 0's dice column, where its cup stands while they are covered.
int SeatZeroDice(const DecodedPicture& picture) {
    int count = 0;
    for (int y = 232; y < 372; ++y) {
        for (int x = 222; x < 250; ++x) {
            const auto c = picture.at(x, y);
            count += c[0] > 225 && c[1] > 220 && c[2] > 195;
        }
    }
    return count;
}

TEST(DiceTvNetns, TheDongleShowsTheDiceCoveredThenRevealedAfterAChallenge) {
    RegistryCleanup cleanup;
    GameBridgeRig rig;
    support::FakeDongleHost dongle(support::FakeDongleHost::onLoopback());
    ASSERT_TRUE(SelectIdleDongle(dongle));
    support::FakeProjector& projector = dongle.projector();
    rig.start();
    CAppDice& app = *CAppDice::GetApp();
    support::FakeGamePlayer fake("Fake One");
    // Frames with the handset pumped, for at most `seconds` of real time.
    const auto frames = [&](const std::function<bool()>& done, int seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            rig.run(1.0 / 60);
            fake.pump();
        }
        return true;
    };
    // The last picture the projector has once `more` new ones came.
    const auto nextPicture = [&](size_t more) {
        const size_t before = projector.framesWithTag(kDiceTvPictureTag).size();
        EXPECT_TRUE(frames([&] { return projector.framesWithTag(kDiceTvPictureTag).size() >= before + more; }));
        return Decode(projector.framesWithTag(kDiceTvPictureTag).back().payload);
    };

    ASSERT_TRUE(rig.tap(*app.m_pUILobby, "BV01"));
    ASSERT_TRUE(
        frames([&] { return app.m_pUIRoomHost != nullptr && app.m_pUIRoomHost->IsOpen(false) && app.IsHostActive(); }));
    CThreadWait::Join();
    ASSERT_TRUE(fake.join(DicePassword()));
    ASSERT_TRUE(frames([&] { return CAppDice::GetHost()->GetPlayers().size() == 2; }));
    rig.run(0.5);
    ASSERT_TRUE(rig.tap(*app.m_pUIRoomHost, "play"));
    ASSERT_TRUE(frames([&] { return CAppDice::GetClient()->m_nTurnCount >= 1; }));
    CAppDice::GetClient()->SendDiceBid(3, 2);
    ASSERT_TRUE(frames([&] { return fake.withPrefix({141, 3}).size() >= 2; }));
    const DecodedPicture covered = nextPicture(5);
    ASSERT_EQ(covered.width, 1280);
    EXPECT_EQ(SeatZeroDice(covered), 0);

    fake.send({141, 5});
    // The outcome comes 2.5 s later: 150 frames, each one drawn and sent to the dongle.
    ASSERT_TRUE(frames([&] { return !fake.withPrefix({141, 6}).empty(); }, 120));
    EXPECT_GT(SeatZeroDice(nextPicture(5)), 100);
}

}  // namespace
}  // namespace gametest
