// A Liar's Dice round hosted through the bridge on a loopback dongle: the projector gets the
// table as JPEG pictures, the dice under their cups while the round runs and uncovered once a
// challenge is settled, as fast as it takes them and no faster.

#include "app/receivers/ZKDeviceController.h"
#include "engine/base/Director.h"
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

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace gametest {
namespace {

constexpr uint32_t kDiceTvPictureTag = 2;
// Small enough that a stalled projector holds up the picture being written to it.
constexpr int kStallingBuffer = 16 * 1024;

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

// The table goes to the TV only when it changes and the TV can take it: the round's bid, then the
// dice revealed while the challenge plays out, each reaching the projector, never more frames
// sent than it took (one waiting, one on the wire), and nothing drawn or sent while the table rests.
TEST(DiceTvNetns, TheDongleShowsEveryChangeOfTheTableAndNothingMore) {
    RegistryCleanup cleanup;
    GameBridgeRig rig;
    support::FakeDongleHost::Options options = support::FakeDongleHost::onLoopback();
    options.projector.receiveBuffer = kStallingBuffer;
    support::FakeDongleHost dongle(options);
    ASSERT_TRUE(SelectIdleDongle(dongle));
    support::FakeProjector& projector = dongle.projector();
    rig.start();
    CAppDice& app = *CAppDice::GetApp();
    support::FakeGamePlayer fake("Fake One");
    const auto frame = [&] {
        rig.run(1.0 / 60);
        fake.pump();
    };
    // Frames with the handset pumped, for at most `seconds` of real time.
    const auto frames = [&](const std::function<bool()>& done, int seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            frame();
        }
        return true;
    };
    // The projector's picture once it has the table as the game has it.
    const auto shown = [&](const TvCount& since) {
        EXPECT_TRUE(TvCaughtUp(projector, kDiceTvPictureTag, since, frame));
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
    const TvCount beforeBid = CountTv(projector, kDiceTvPictureTag);
    CAppDice::GetClient()->SendDiceBid(3, 2);
    ASSERT_TRUE(frames([&] { return fake.withPrefix({141, 3}).size() >= 2; }));
    const DecodedPicture covered = shown(beforeBid);
    ASSERT_EQ(covered.width, 1280);
    EXPECT_EQ(SeatZeroDice(covered), 0);

    lumo2d::Director& director = *lumo2d::Director::getInstance();
    rig.run(1.0);
    // A picture sent in that second may still be on its way: the rest counts from when the
    // projector has every picture sent.
    ASSERT_TRUE(TvCaughtUp(projector, kDiceTvPictureTag, beforeBid, frame));
    const unsigned drawn = director.getTotalFrames();
    const TvCount resting = CountTv(projector, kDiceTvPictureTag);
    rig.run(2.0);
    EXPECT_EQ(director.getTotalFrames(), drawn) << "nothing drawn while the table waits for a bid";
    EXPECT_EQ(CountTv(projector, kDiceTvPictureTag).sent, resting.sent);
    EXPECT_EQ(projector.framesWithTag(kDiceTvPictureTag).size(), resting.received);

    const TvCount challenged = CountTv(projector, kDiceTvPictureTag);
    fake.send({141, 5});
    // The outcome comes 2.5 s later, the table changing all the while: the TV stalls for most of a
    // second of it, and the game sends nothing it cannot take meanwhile.
    ASSERT_TRUE(frames([&] { return CountTv(projector, kDiceTvPictureTag).sent > challenged.sent; }));
    projector.pauseReading();
    const unsigned drawnBeforeStall = director.getTotalFrames();
    rig.run(0.3);  // what the sockets hold fills up
    const TvCount stalled = CountTv(projector, kDiceTvPictureTag);
    for (int frame = 0; frame < 30; ++frame) {
        rig.run(1.0 / 60);
        fake.pump();
    }
    EXPECT_GT(director.getTotalFrames(), drawnBeforeStall + 30) << "the handset draws the challenge";
    EXPECT_EQ(CountTv(projector, kDiceTvPictureTag).sent, stalled.sent) << "no frame the stalled TV cannot take";
    projector.resumeReading();
    ASSERT_TRUE(frames([&] { return !fake.withPrefix({141, 6}).empty(); }, 120));
    EXPECT_GT(SeatZeroDice(shown(challenged)), 100);
}

}  // namespace
}  // namespace gametest
