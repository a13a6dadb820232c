// Game screens and message boxes on the running application, driven by taps: the audio check
// boxes, the two boxes' buttons, texts and slides, their fit on the screen, and the TV frame.

#include "game/CAppDice.h"
#include "game/CDiceController.h"
#include "game/CUIBase.h"
#include "game/CUIJackMessage.h"
#include "game/CUIMessage.h"
#include "game/CUIRoomHost.h"
#include "game/tests/GameAppRig.h"
#include "game3d/core/CTextureDC.h"
#include "game3d/ui/CWidgetText.h"
#include "game3d/ui/tests/LayoutFolder.h"
#include "tests/support/game3d/WidgetTap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace gametest {
namespace {

using Hollo3D::MakeUID;
using ::testing::Contains;
using ::testing::HasSubstr;

// The close action is a plain function with no state of its own, so its answers go into this list.
// The fixture empties it before each test.
std::vector<int> g_screenAnswers;

void RecordScreenAnswer(int uid) {
    g_screenAnswers.push_back(uid);
}

// A widget that is not in the window counts as hidden, so a false result alone does not show that
// the widget exists. isChecked treats it the same way.
bool isVisible(Hollo3D::CWinUI& window, const char* uid) {
    const Hollo3D::CWidget* widget = window.GetWidget(MakeUID(uid));
    return widget != nullptr && (widget->m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) != 0;
}

bool isChecked(Hollo3D::CWinUI& window, const char* uid) {
    const Hollo3D::CWidget* widget = window.GetWidget(MakeUID(uid));
    return widget != nullptr && (widget->m_nFlags & Hollo3D::CWidget::WIDGET_CHECKED) != 0;
}

// A screen with the two audio check boxes, acting on them as every game screen does.
class AudioScreen : public CUIBase {
public:
    using CUIBase::CUIBase;
    void DoCommand(Hollo3D::CWidget* widget) override {
        if (PlayCommandSound(widget)) {
            DoAudioCommand(widget);
        }
    }
};

// The boxes cover x 200 to 360 and 800 to 960, well apart, so a tap in the middle of one cannot
// reach the other.
constexpr const char* kAudioLayout =
    "*UI2_FORMAT 1 *WIN_UI \"audio\" { *TM_WH 1280 720 }\n"
    "*WIDGET_CHECKBOX 'mus_' { *TM_XY 200 200 *TM_WH 160 160 }\n"
    "*WIDGET_CHECKBOX 'snd_' { *TM_XY 800 200 *TM_WH 160 160 }\n";

struct ScreensFixture : ::testing::Test {
    ScreensFixture() { g_screenAnswers.clear(); }
};

using GameScreensNetns = ScreensFixture;

TEST_F(GameScreensNetns, CommonBoxShowsItsTextsAndClosesWithThePressedButton) {
    GameAppRig rig;
    CAppDice& app = *rig.app;
    app.ShowMessage(&CAppDice::CallbackDisconnect, "Disconnected",
                    "Game host is disconnected, please join a new game.");
    ASSERT_NE(app.m_pUIMessage, nullptr);
    // The reference is kept through the later ShowMessage calls, so the test counts on the
    // application filling one box again rather than making another.
    CUIMessage& box = *app.m_pUIMessage;
    EXPECT_TRUE(box.IsOpen(false));
    EXPECT_FALSE(isVisible(box, "b_iY"));
    EXPECT_TRUE(isVisible(box, "b_iN"));
    app.ShowMessage(&CAppDice::OnExitAnswer, "Exit Game", "Do you really want to quit?");
    EXPECT_TRUE(isVisible(box, "b_iY"));
    EXPECT_EQ(TextOf(rig, box, "A_tt"), "Exit Game");
    EXPECT_EQ(TextOf(rig, box, "B_tt"), "Do you really want to quit?");

    app.ShowMessage(&RecordScreenAnswer, "Title", "Body");
    rig.tick();
    // Cleared after a tick so that calls from opening the box are gone and calls[0] below is the
    // first one after the tap.
    rig.audio.calls.clear();
    ASSERT_TRUE(support::TapWidget(rig.view(), box, MakeUID("b_iN")));
    rig.run(0.5);
    EXPECT_EQ(g_screenAnswers, std::vector<int>{static_cast<int>(MakeUID("b_iN"))});
    EXPECT_FALSE(box.IsOpen(true));
    ASSERT_EQ(rig.audio.count("playEffect"), 1u);
    EXPECT_THAT(rig.audio.calls[0], HasSubstr("bbtn.wav"));
}

TEST_F(GameScreensNetns, BlackJackBoxAsksOrWaitsAndSlidesInAndOut) {
    GameAppRig rig;
    CAppDice& app = *rig.app;
    app.ShowJackMessage(&RecordScreenAnswer, "Insurance?");
    ASSERT_NE(app.m_pUIJackMessage, nullptr);
    CUIJackMessage& box = *app.m_pUIJackMessage;
    EXPECT_EQ(TextOf(rig, box, "A_tt"), "Insurance?");
    for (const char* uid : {"b_iY", "b_iN", "inBG"}) {
        EXPECT_TRUE(isVisible(box, uid)) << uid;
    }
    EXPECT_FALSE(isVisible(box, "w_BG"));
    // The box still stands kSlideDistance to the right of its place. After 0.3 s it is on its way
    // left, and after 0.3 + 0.35 = 0.65 s it is within one unit of home.
    const float start = box.m_fX;
    rig.run(0.3);
    EXPECT_LT(box.m_fX, start);
    rig.run(0.35);
    const float home = start - CUIJackMessage::kSlideDistance;
    EXPECT_NEAR(box.m_fX, home, 1.0f);

    // Without an action there is nothing to answer, so the same box loses its buttons and shows
    // w_BG instead.
    app.ShowJackMessage(nullptr, "Please wait...");
    for (const char* uid : {"b_iY", "b_iN", "inBG"}) {
        EXPECT_FALSE(isVisible(box, uid)) << uid;
    }
    EXPECT_TRUE(isVisible(box, "w_BG"));
    EXPECT_EQ(TextOf(rig, box, "A_tt"), "Please wait...");
    rig.run(0.7);

    // Closed from code, not animated: it still slides out before it leaves the stack.
    box.m_pCloseCallback = &RecordScreenAnswer;
    // The number given to Close has to reach the action unchanged, but only once the box has gone.
    // After 0.3 s it has moved right and is still open with no answer given; after 0.3 + 0.4 = 0.7
    // s it is closed and the 7 is there.
    box.Close(7, false);
    EXPECT_TRUE(box.IsOpen(true));
    rig.run(0.3);
    EXPECT_GT(box.m_fX, home + 100.0f);
    EXPECT_TRUE(box.IsOpen(true));
    EXPECT_TRUE(g_screenAnswers.empty());
    rig.run(0.4);
    EXPECT_FALSE(box.IsOpen(true));
    EXPECT_EQ(g_screenAnswers, std::vector<int>{7});
}

TEST_F(GameScreensNetns, BoxOnAFourByThreeScreenKeepsItsProportionsCentred) {
    GameAppRig rig(320, 240);
    rig.app->ShowMessage(nullptr, "A", "B");
    CUIMessage& box = *rig.app->m_pUIMessage;
    const auto centre = support::WidgetCentre(box, MakeUID("bg__"));
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 160.0f, 0.5f);
    EXPECT_NEAR(centre->y, 120.0f, 0.5f);
    // The matrix takes units to a space two wide and two high, so half the view's pixels times the
    // scale gives pixels per unit. The y scale is negative because units run down and that space
    // runs up.
    const float pixelsPerUnitX = box.m_matrix[0][0] * 320.0f / 2.0f;
    const float pixelsPerUnitY = -box.m_matrix[1][1] * 240.0f / 2.0f;
    // 320 pixels at 0.25 make 1280 units across. The same 0.25 up and down, instead of a scale
    // that fills the 240 pixels, keeps the box from being stretched.
    EXPECT_FLOAT_EQ(pixelsPerUnitX, 0.25f);
    EXPECT_FLOAT_EQ(pixelsPerUnitY, 0.25f);
}

TEST_F(GameScreensNetns, MusicBoxShowsOnlyWhileHostingAndStopsAndRestartsTheMusic) {
    GameAppRig rig;
    CAppDice& app = *rig.app;
    Hollo3D::testing::LayoutFolder folder;
    const std::string layout = folder.write("audio.ui2", kAudioLayout);
    AudioScreen guest(layout.c_str());
    guest.Open(true, true, true);
    EXPECT_FALSE(isVisible(guest, "mus_"));
    EXPECT_TRUE(isVisible(guest, "snd_"));
    EXPECT_TRUE(isChecked(guest, "snd_"));
    guest.Close(1, false);

    app.m_bHosting = 1;
    ASSERT_TRUE(CAppDice::GetController()->SetMusic("data_lumo/sound/bgm_dice_320kbps.mp3"));
    AudioScreen host(layout.c_str());
    host.Open(true, true, true);
    EXPECT_TRUE(isVisible(host, "mus_"));
    EXPECT_TRUE(isChecked(host, "mus_"));
    rig.tick();
    rig.audio.calls.clear();
    ASSERT_TRUE(support::TapWidget(rig.view(), host, MakeUID("mus_")));
    rig.tick();
    EXPECT_FLOAT_EQ(app.m_fMusicVolume, 0.0f);
    EXPECT_THAT(rig.audio.calls, Contains("setBackgroundMusicVolume(0)"));
    EXPECT_THAT(rig.audio.calls, Contains("stopBackgroundMusic"));
    host.Close(1, false);

    // The silence has to outlast the screen that set it, so a fresh screen comes up unchecked.
    AudioScreen next(layout.c_str());
    next.Open(true, true, true);
    EXPECT_FALSE(isChecked(next, "mus_"));
    rig.tick();
    rig.audio.calls.clear();
    ASSERT_TRUE(support::TapWidget(rig.view(), next, MakeUID("mus_")));
    rig.tick();
    EXPECT_FLOAT_EQ(app.m_fMusicVolume, 1.0f);
    EXPECT_EQ(rig.audio.count("playBackgroundMusic"), 1u);
    // No file is named for the restart, so the one given to SetMusic has to be remembered through
    // the silence, and it is played at volume 1.
    EXPECT_THAT(rig.audio.calls, Contains(HasSubstr("bgm_dice_320kbps.mp3, 1)")));
    next.Close(1, false);
}

// Pixels of the view's top centre, where the table preview goes, that are not the clear colour.
int previewPixels(GameAppRig& rig) {
    const std::vector<uint8_t> rgba = rig.view().region(60, 70, 200, 100);
    int count = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // One channel above its limit is enough: 0, 0, 27 is left out as the clear colour, while
        // 2, 0, 27 is counted.
        count += (rgba[i] > 1 || rgba[i + 1] > 1 || rgba[i + 2] > 27) ? 1 : 0;
    }
    return count;
}

// A window's first widget is drawn on top, so each layout lists its background last: the buttons
// of the host room and of both boxes show over their backgrounds.
TEST_F(GameScreensNetns, ButtonsShowOverTheirBackgrounds) {
    // At 1280 wide a unit of the box is one pixel, against 0.25 at 320, so the distances from a
    // button's centre below can be given in pixels.
    GameAppRig rig(1280, 720);
    CAppDice& app = *rig.app;
    rig.run(1.2);
    rig.closeLobby();
    // Pixels in 6 x 6 near the left end of the button, clear of its label, where the channel
    // (0 red, 1 green) stands out.
    const auto tinted = [&](Hollo3D::CWinUI& window, const char* uid, int channel) {
        rig.run(1.0);
        rig.view().finish();
        const auto centre = support::WidgetCentre(window, MakeUID(uid));
        if (!centre) {
            // This can never equal the 36 expected, so a missing button fails the check.
            return -1;
        }
        const int left = static_cast<int>(centre->x) - 90;
        const int top = static_cast<int>(centre->y) - 3;
        // region counts its rows from the bottom, while the centre is counted from the top. With
        // the centre at y 400, top is 397 and the region starts at row 720 - 397 - 6 = 317.
        const std::vector<uint8_t> rgba = rig.view().region(left, 720 - top - 6, 6, 6);
        int count = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const int main = rgba[i + channel];
            // 1 - channel picks the other one of red and green; blue is at 2. The channel must be
            // above 100 and more than 40 over both others: 200, 150, 50 counts as red, 200, 170,
            // 50 does not. All 6 * 6 = 36 pixels have to count.
            count += main > 100 && main > rgba[i + 1 - channel] + 40 && main > rgba[i + 2] + 40;
        }
        return count;
    };
    app.m_pUIRoomHost = new CUIRoomHost();
    app.m_pUIRoomHost->Open(true, true, false);
    EXPECT_EQ(tinted(*app.m_pUIRoomHost, "exit", 0), 36);
    app.ShowMessage(&RecordScreenAnswer, "Title", "Text");
    EXPECT_EQ(tinted(*app.m_pUIMessage, "b_iY", 1), 36);
    app.ShowJackMessage(&RecordScreenAnswer, "Insurance?");
    EXPECT_EQ(tinted(*app.m_pUIJackMessage, "b_iY", 1), 36);
}

// The TV gets the table while a host screen is open (a frame whose table looks as sent adds
// none), and nothing otherwise; the preview shows only a frame that was made.
TEST_F(GameScreensNetns, TableFramesGoToTheTVOnlyWhileAHostScreenIsOpen) {
    GameAppRig rig;
    CAppDice& app = *rig.app;
    CAppDice::s_bPreview = 1;
    rig.run(1.2);  // the start-up indicator gone
    rig.closeLobby();
    rig.run(0.1);
    EXPECT_TRUE(rig.gameView.calls.empty());
    rig.view().finish();
    EXPECT_EQ(previewPixels(rig), 0);

    app.m_pUIRoomHost = new CUIRoomHost();
    app.m_pUIRoomHost->Open(true, true, false);
    rig.tick();
    // The first tick sends the table; the second finds it unchanged and must add no call.
    rig.tick();
    EXPECT_EQ(rig.gameView.calls, std::vector<std::string>{"image 1280x720"}) << "the table as sent goes once";
    rig.view().finish();
    EXPECT_GT(previewPixels(rig), 0);
}

// The ready-made close actions: a disconnection always goes back to the lobby; leaving the game
// only when the host says yes.
TEST_F(GameScreensNetns, CloseActionsGoBackToTheLobby) {
    struct Case {
        const char* name;
        CAppDice::CloseAction action;
        const char* button;
        bool toLobby;
    };
    const Case cases[] = {
        {"disconnected", &CAppDice::CallbackDisconnect, "b_iN", true},
        {"exit, no", &CAppDice::OnExitAnswer, "b_iN", false},
        {"exit, yes", &CAppDice::OnExitAnswer, "b_iY", true},
    };
    GameAppRig rig;
    CAppDice& app = *rig.app;
    std::memcpy(app.m_gameCode, "LD--", 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One rig serves all the cases, and going back to the lobby switches hosting off, so it is
        // switched on again each time. The call and log lists are emptied so that each case sees
        // only its own entries.
        app.m_bHosting = 1;
        rig.gameView.calls.clear();
        rig.resource->lines.clear();
        app.ShowMessage(c.action, "Title", "Text");
        rig.tick();
        ASSERT_TRUE(support::TapWidget(rig.view(), *app.m_pUIMessage, MakeUID(c.button)));
        rig.run(0.5);
        EXPECT_FALSE(app.m_pUIMessage->IsOpen(true));
        EXPECT_EQ(app.m_bHosting, c.toLobby ? 0 : 1);
        // Going back to the lobby lets go of the TV with one release; a "no" must leave it
        // untouched.
        EXPECT_EQ(rig.gameView.calls, c.toLobby ? std::vector<std::string>{"release"} : std::vector<std::string>{});
        if (c.action == &CAppDice::CallbackDisconnect) {
            EXPECT_THAT(rig.resource->lines,
                        Contains("CallbackDisconnect(" + std::to_string(static_cast<int>(MakeUID("b_iN"))) + ")"));
        }
    }
}

}  // namespace
}  // namespace gametest
