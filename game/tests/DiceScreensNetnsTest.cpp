// The Liar's Dice player screens on Mesa, fed by real peers and the scripted accelerometer, and
// driven by taps: shaking the cup, peeking under it, choosing and checking a bid, the moves the
// screens send, the outcome, and a whole round from the host's room to the host's result.

#include "game/CUIDiceBid.h"
#include "game/CUIDiceClient.h"
#include "game/CUIDiceResult.h"
#include "game/CUIMessage.h"
#include "game/CUIRoomHost.h"
#include "game/tests/DiceRoundRig.h"
#include "game3d/bridge/CAppLumo.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/ui/CWidgetSlider.h"
#include "game3d/ui/CWidgetText.h"
#include "tests/support/engine/ScriptedAccelerometer.h"
#include "tests/support/game3d/WidgetTap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gametest {
namespace {

using Hollo3D::MakeUID;

// The handset's tilt, delivered to the game's layer.
struct DiceTilt {
    // Listens at 60 readings a second and starts from rest with z at -1, so the first reading a
    // test feeds is judged against a still handset. The cast relies on the scene's first child
    // being the game's layer.
    explicit DiceTilt(GameAppRig& rig) : m_rig(rig) {
        static_cast<lumo2d::CAppLumo*>(rig.scene->getChildren()[0])->EnableAccelerometer(1.0f / 60);
        feel(0.0, 0.0, -1.0);
    }
    void feel(double x, double y, double z) {
        accelerometer.inject({x, y, z, 0.0});
        // Advancing by zero adds no time to the clock, so a reading by itself leaves the cooldown
        // alone and the frames run afterwards are what wears it down.
        m_rig.view().clock().advance(0);
    }
    // A shake: the handset turned over for one frame and back.
    void shake() {
        // Each flip moves z by 2 and gets its own frame. The way back comes 1/60 s after the way
        // over, inside a cooldown of at least 0.1 s, so the pair rattles the cup once.
        feel(0.0, 0.0, 1.0);
        m_rig.tick();
        feel(0.0, 0.0, -1.0);
        m_rig.tick();
    }
    support::ScriptedAccelerometer accelerometer;

private:
    GameAppRig& m_rig;
};

void DiceTap(GameAppRig& rig, Hollo3D::CWinUI& window, const char* uid) {
    ASSERT_TRUE(support::TapWidget(rig.view(), window, MakeUID(uid))) << uid;
    rig.run(0.3);  // an animated close ends
}

TEST(DiceScreensNetns, ShakesRattleTheCupOncePerCooldownAndStillnessNever) {
    GameAppRig rig;
    DiceTilt tilt(rig);
    rig.run(1.2);
    rig.closeLobby();
    rig.app->StartLiarsDiceClient();
    CUIDiceClient& screen = *rig.app->m_pUIDiceClient;
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, &screen);
    EXPECT_TRUE(screen.m_bShaking);
    rig.run(2.0);
    EXPECT_EQ(rig.played("roll"), 0u) << "lying still";

    tilt.feel(0.0, 0.0, 1.0);
    rig.tick();
    EXPECT_EQ(rig.played("roll"), 1u);
    // The lower bound gives away one frame, since the cooldown may already have been counted down
    // by 1/60 s: 0.1 - 0.0167 leaves about 0.083.
    EXPECT_GE(screen.m_fCooldown, 0.1f - 1.0f / 60);
    EXPECT_LE(screen.m_fCooldown, 0.3f);
    tilt.feel(0.0, 0.0, -1.0);
    rig.tick();
    EXPECT_EQ(rig.played("roll"), 1u) << "a second shake within the cooldown";
    // Longer than the 0.3 s a cooldown can last, so the next shake must be heard.
    rig.run(0.35);
    // The key is the cup's offset from its place in the layout, so zero on both axes would mean
    // the rattle left it where it was.
    const Hollo3D::CAnimKey2D& cup = screen.m_pCup->m_key;
    EXPECT_TRUE(cup.x >= -15.0f && cup.x <= 15.0f && cup.y >= -8.0f && cup.y <= 6.0f) << cup.x << ", " << cup.y;
    EXPECT_TRUE(cup.x != 0.0f || cup.y != 0.0f) << "the cup glided";
    tilt.shake();
    EXPECT_EQ(rig.played("roll"), 2u) << "past the cooldown";

    CAppDice::s_bPreview = 1;  // the readout shows the last reading each second
    rig.run(1.1);
    const Hollo3D::CWidgetText& readout = *screen.GetWidgetText(CUIDiceClient::kUIDReadout);
    // The text is looked up by the address of the readout's own texture description. The shake
    // above ended with z back at -1, which is therefore the reading shown.
    EXPECT_EQ(rig.resource->lastTextOf[&readout.m_pTextDC->m_texDesc], "Accel( 0.00,  0.00, -1.00)");
    // The flag is static and outlives the rig, so it is put back for the tests that follow.
    CAppDice::s_bPreview = 0;

    DiceTap(rig, screen, "strt");
    EXPECT_FALSE(screen.m_bShaking);
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, rig.app->m_pUIDiceBid) << "the bid screen";
    EXPECT_NE(rig.audio.calls.back().find("stopEffect"), std::string::npos) << rig.audio.calls.back();
    tilt.shake();
    EXPECT_EQ(rig.played("roll"), 2u) << "shaking is over";
}

TEST(DiceScreensNetns, ThePeekSliderLiftsTheCupWhileHeldAndDropsItWhenLetGo) {
    GameAppRig rig;
    rig.run(1.2);
    rig.closeLobby();
    rig.app->ShowDiceBid();
    CUIDiceBid& bid = *rig.app->m_pUIDiceBid;
    const auto lids = [&] {
        std::string shown;
        for (char frame = 'A'; frame <= 'J'; ++frame) {
            // Adding to the UID raises its lowest byte, the first character, so 'C' - 'A' turns
            // "A_up" into "C_up". The string has a letter for a shown frame and a dot for a hidden
            // one, so a single comparison also catches two frames shown together.
            shown += WidgetShown(bid, MakeUID("A_up") + static_cast<uint32_t>(frame - 'A')) ? frame : '.';
        }
        return shown;
    };
    EXPECT_EQ(lids(), "A.........") << "the cup down";
    DiceTap(rig, bid, "strt");
    rig.run(1.0);
    ASSERT_TRUE(WidgetShown(bid, "l_pe"));
    Hollo3D::CWidgetSlider& slider = *bid.m_pPeek;
    const Hollo3D::CWidgetButton& knob = slider.m_knob;
    const auto at = [&](float y) {
        // The touch stays on the knob's middle line while y varies; the window's coordinates are
        // turned into the view's, and the fixed id 77 makes the calls one finger's drag.
        const lumo2d::Vec2 point = support::WindowToView(bid, knob.m_fX + static_cast<float>(knob.m_nWidth) / 2.0f, y);
        return lumo2d::PlatformTouch{77, point.x, point.y};
    };
    rig.view().eaglView()->touchesBegan({at(knob.m_fY + static_cast<float>(knob.m_nHeight) / 2.0f)});
    rig.tick();
    for (float y = slider.m_fY + static_cast<float>(slider.m_nHeight); y >= slider.m_fY; y -= 20.0f) {
        rig.view().eaglView()->touchesMoved({at(y)});
        rig.tick();
    }
    // Steps of 20 stop short of the top unless the height is a multiple of 20: with a height of
    // 190 the last one lies 10 below it.
    rig.view().eaglView()->touchesMoved({at(slider.m_fY)});
    rig.tick();
    EXPECT_EQ(slider.m_nIndexY, 0);
    EXPECT_EQ(lids(), ".........J") << "fully lifted at the top";
    rig.view().eaglView()->touchesEnded({at(slider.m_fY)});
    rig.tick();
    // Index 0 is the top and the last step the bottom, so letting go sends the knob back down by
    // itself.
    EXPECT_EQ(slider.m_nIndexY, slider.m_nStepsY - 1);
    EXPECT_EQ(lids(), "A.........") << "dropped when let go";
}

TEST(DiceScreensNetns, QuantitiesRunOverTheDiceInPlayAndTheRoundsFirstTurnTakesAnyBid) {
    DiceRoundRig rig({"Fake One", "Fake Two"});
    rig.startRound();
    rig.app->ShowDiceBid();
    CUIDiceBid& bid = *rig.app->m_pUIDiceBid;
    ASSERT_EQ(rig.client().m_pTurnYour, rig.client().m_pPlayerMe) << "the host's player bids first";
    // Three players with five dice each: the own client and two handsets make 15 quantities.
    EXPECT_EQ(bid.m_pQuantity->m_nStepsX, 15);
    // Step 99 is past the end and is held at the last one, 14; the shown quantity is the step plus
    // one, hence 15, and step 0 reads 1.
    bid.m_pQuantity->SetIndex(99, 0);
    bid.ResetQuantity();
    rig.tick();
    EXPECT_EQ(TextOf(*rig.resource, bid, "Anum"), "15");
    bid.m_pQuantity->SetIndex(0, 0);
    bid.ResetQuantity();
    rig.tick();
    EXPECT_EQ(TextOf(*rig.resource, bid, "Anum"), "1");
    EXPECT_FALSE(WidgetEnabled(bid, "chal")) << "nothing to challenge yet";
    for (int face = 0; face < 6; ++face) {
        bid.CheckRadioGroup(MakeUID("1ptS"), 6, face);
        bid.Validate();
        EXPECT_TRUE(WidgetEnabled(bid, "bid_")) << face;
    }
    rig.tick();
    EXPECT_EQ(TextOf(*rig.resource, bid, "turn"), "It's your turn!");
}

TEST(DiceScreensNetns, ABidMustRaiseTheStandingOneOnTheOwnTurn) {
    DiceRoundRig rig;
    rig.startRound();
    rig.app->ShowDiceBid();
    CUIDiceBid& bid = *rig.app->m_pUIDiceBid;
    CDiceClient& client = rig.client();
    // Validate weighs a new bid against the fields of the client's own player, so setting them has
    // the effect of a bid heard from the host.
    client.m_pPlayerMe->m_bidPoint = 3;  // the standing bid, as the last turn carried it
    client.m_pPlayerMe->m_bidNum = 3;
    struct Case {
        int face;
        int quantity;
        bool accepted;
        const char* status;
    };
    // The standing bid is three of face 3. The same quantity needs a higher face, so 4 passes
    // while 3 and 0 fail, the wild 0 being ranked lowest; a lower quantity fails even on face 5,
    // and a higher one passes even on face 0.
    const Case cases[] = {
        {4, 3, true, "It's your turn!"},
        {3, 3, false, "It's your turn!\nPoint too small!"},
        {0, 3, false, "It's your turn!\nPoint too small!"},
        {5, 2, false, "It's your turn!\nQuantity too low!"},
        {0, 4, true, "It's your turn!"},
    };
    for (const Case& c : cases) {
        bid.CheckRadioGroup(MakeUID("1ptS"), 6, c.face);
        bid.m_pQuantity->SetIndex(c.quantity - 1, 0);
        bid.Validate();
        rig.tick();
        EXPECT_EQ(WidgetEnabled(bid, "bid_"), c.accepted) << c.quantity << " on " << c.face;
        EXPECT_EQ(TextOf(*rig.resource, bid, "turn"), c.status) << c.quantity << " on " << c.face;
    }
    // The last case left an acceptable bid on the screen, four of face 0, so the refusal here
    // comes from the turn alone.
    client.m_pTurnYour = client.GetPlayers()[1].get();
    bid.Validate();
    rig.tick();
    EXPECT_FALSE(WidgetEnabled(bid, "bid_"));
    EXPECT_EQ(TextOf(*rig.resource, bid, "turn"), "Please wait...");
}

TEST(DiceScreensNetns, OutcomesShowTheirPictureAndSoundAndOnlyTheHostMayGoOnOrQuit) {
    GameAppRig rig;
    rig.run(1.2);
    rig.closeLobby();
    struct Case {
        int outcome;
        const char* picture;
    };
    // The names serve both as widget UIDs and as sound names, so one string checks the picture and
    // its effect.
    for (const Case& c : {Case{1, "win_"}, Case{0, "lose"}, Case{2, "safe"}}) {
        const size_t before = rig.played(c.picture);
        rig.app->ShowDiceResult(c.outcome);
        CUIDiceResult& result = *rig.app->m_pUIDiceResult;
        EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, &result);
        for (const char* picture : {"win_", "lose", "safe"}) {
            EXPECT_EQ(WidgetShown(result, picture), std::string(picture) == c.picture) << picture;
        }
        EXPECT_EQ(rig.played(c.picture), before + 1) << c.picture;
        // This rig hosts nothing, so the buttons that would act for the host's game stay hidden.
        EXPECT_FALSE(WidgetShown(result, "agai"));
        EXPECT_FALSE(WidgetShown(result, "exit"));
    }
    EXPECT_EQ(rig.played("win_"), 1u) << "the screen's making plays nothing";
}

TEST(DiceScreensNetns, TheHostsResultGoesOnToAnotherRoundOrQuitsToTheLobby) {
    DiceRoundRig rig;
    rig.startRound();
    support::FakeGamePlayer& fake = *rig.fakes[0];
    rig.app->ShowDiceResult(2);
    CUIDiceResult& result = *rig.app->m_pUIDiceResult;
    rig.run(0.2);
    ASSERT_TRUE(WidgetShown(result, "agai"));
    ASSERT_TRUE(WidgetShown(result, "exit"));
    DiceTap(rig, result, "agai");
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, rig.app->m_pUIDiceClient) << "the shake screen again";
    ASSERT_TRUE(rig.frames([&] { return fake.withPrefix({141, 1}).size() == 2; })) << "the host's next round";

    rig.app->ShowDiceResult(1);
    rig.run(0.2);
    DiceTap(rig, result, "exit");
    CUIMessage& box = *rig.app->m_pUIMessage;
    ASSERT_EQ(Hollo3D::CWinUI::s_pWinStack, &box);
    rig.tick();
    EXPECT_EQ(TextOf(*rig.resource, box, "A_tt"), "Exit Game");
    EXPECT_EQ(TextOf(*rig.resource, box, "B_tt"), "Do you really want to quit?");
    DiceTap(rig, box, "b_iY");
    rig.run(0.5);
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, rig.app->m_pUILobby);
    EXPECT_EQ(rig.app->m_bHosting, 0);
}

// The host's "agai" opens the shake screen at once and its own client opens it again when the
// round it asked for comes back; a player already on to the bid screen must stay there.
TEST(DiceScreensNetns, TheRoundAskedForLeavesTheHostOnTheScreenItReached) {
    DiceRoundRig rig;
    rig.startRound();
    support::FakeGamePlayer& fake = *rig.fakes[0];
    CAppDice& app = *rig.app;
    app.ShowDiceBid();  // the last round's bid screen stays under its result
    app.ShowDiceResult(2);
    CUIDiceResult& result = *app.m_pUIDiceResult;
    rig.run(0.2);
    // A drop below 9 is the sign that the new round has arrived, since the count from the last
    // round could not be told from a fresh one.
    rig.client().m_nTurnCount = 9;  // a count the next round starts again
    // Tapped directly and not through DiceTap, whose 0.3 s of frames could let the round come back
    // before the bid screen is reached.
    ASSERT_TRUE(support::TapWidget(rig.view(), result, MakeUID("agai")));
    ASSERT_TRUE(rig.frames([&] { return !result.IsOpen(true); })) << "the result's close ends";
    CUIDiceClient& shake = *app.m_pUIDiceClient;
    ASSERT_EQ(Hollo3D::CWinUI::s_pWinStack, &shake);
    ASSERT_TRUE(support::TapWidget(rig.view(), shake, MakeUID("strt")));
    rig.tick();
    CUIDiceBid& bid = *app.m_pUIDiceBid;
    ASSERT_EQ(Hollo3D::CWinUI::s_pWinStack, &bid) << "before the round came back";
    ASSERT_TRUE(rig.frames([&] { return rig.client().m_nTurnCount < 9; })) << "the round reached the own client";
    rig.run(0.5);
    EXPECT_EQ(Hollo3D::CWinUI::s_pWinStack, &bid);
    EXPECT_EQ(fake.withPrefix({141, 1}).size(), 2u) << "one round asked for, one started";
}

TEST(DiceScreensNetns, ARoundFromTheHostsRoomToItsResultByTapsAndShakes) {
    DiceRoundRig rig({"Fake One", "Fake Two"});
    DiceTilt tilt(rig);
    CAppDice& app = *rig.app;
    app.GoRoomHost();
    rig.run(0.5);
    DiceTap(rig, *app.m_pUIRoomHost, "play");
    ASSERT_TRUE(rig.frames([&] { return rig.client().m_nTurnCount >= 1; }));
    EXPECT_TRUE(app.GetDiceHost()->IsOpen(false)) << "the table for the TV";
    CUIDiceClient& shake = *app.m_pUIDiceClient;
    ASSERT_EQ(Hollo3D::CWinUI::s_pWinStack, &shake);
    rig.run(0.7);
    tilt.shake();
    EXPECT_EQ(rig.played("roll"), 1u);
    DiceTap(rig, shake, "strt");
    CUIDiceBid& bid = *app.m_pUIDiceBid;
    ASSERT_EQ(Hollo3D::CWinUI::s_pWinStack, &bid);
    rig.run(1.0);
    DiceTap(rig, bid, "4ptS");
    // The UIDs count faces from 1 and the bid counts them from 0, so "4ptS" is face 3.
    EXPECT_EQ(bid.ChosenFace(), 3);
    const size_t bids = rig.played("bid_");
    DiceTap(rig, bid, "bid_");
    EXPECT_EQ(rig.played("bid_"), bids + 1);
    EXPECT_FALSE(WidgetEnabled(bid, "bid_"));
    EXPECT_FALSE(WidgetEnabled(bid, "chal"));
    support::FakeGamePlayer& first = *rig.fakes[0];
    ASSERT_TRUE(rig.frames([&] { return DiceRoundRig::Turns(first) >= 2; }));
    CDataPlayer& me = rig.player(0);
    EXPECT_EQ(me.m_bidPoint, 3) << "the host took 141 4 with the face";
    EXPECT_EQ(me.m_bidNum, 1) << "and the quantity";

    first.send({141, 5});  // the first scripted handset calls the host's player a liar
    ASSERT_TRUE(rig.frames([&] { return app.m_pUIDiceResult != nullptr && app.m_pUIDiceResult->IsOpen(true); }));
    // The dice are random here, so the expected outcome is worked out from the same hands by the
    // host's own rule. When the challenger wins, the bid was a lie and the host's player sees
    // "lose".
    const bool lied = CDiceServer::DecideChallenge(rig.host().GetPlayers(), 3, 1).challengerWins;
    EXPECT_TRUE(WidgetShown(*app.m_pUIDiceResult, lied ? "lose" : "win_"));
    EXPECT_EQ(rig.played("liar"), 1u) << "the host's own player was challenged";
    EXPECT_TRUE(WidgetShown(*app.m_pUIDiceResult, "agai"));
}

}  // namespace
}  // namespace gametest
