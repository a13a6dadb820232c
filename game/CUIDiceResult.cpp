/*
 * Shows how a challenge ended for this player and, on the host, starts the next round. ShowResult
 * switches pictures and buttons through ShowOutcome, then restarts the animation and plays the
 * sound. The "agai" button only closes the window with its id as the result, and OnClose does the
 * real work from that code.
 */
#include "game/CUIDiceResult.h"

#include "game/CAppDice.h"
#include "game/CDiceClient.h"
#include "game/CMsound.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/ui/CWidgetPicture.h"

namespace {

constexpr uint32_t kDiceResultBackground = Hollo3D::MakeUID("bg_c");
constexpr uint32_t kDiceResultAgain = Hollo3D::MakeUID("agai");
constexpr uint32_t kDiceResultExit = Hollo3D::MakeUID("exit");
// The order must follow the Outcome values, which index this table. Each entry names both a
// picture and the sound ShowResult plays: kSafe, 2, gives "safe" for both.
constexpr const char* kDiceResultPictures[] = {"lose", "win_", "safe"};

}  // namespace

CUIDiceResult::CUIDiceResult() : CUIBase("data_lumo/ui/dice_client_result.ui2") {
    // A tinted sheet at 75% opacity that lets the screen below show through.
    Hollo3D::CWidget* background = AddWidget(Hollo3D::CWidgetPicture::kTagPicture, kDiceResultBackground, 1280, 720,
                                             Hollo3D::CAppEngine::m_pTexWhite);
    if (background != nullptr) {
        if (Hollo3D::CBodyImage* image = background->GetBodyImage()) {
            image->m_key.r = 0.1f;
            image->m_key.g = 0.2f;
            image->m_key.b = 0.03f;
            image->m_key.a = 0.75f;
        }
        if (auto* picture = GetWidgetPicture(kDiceResultBackground)) {
            picture->SetSpriteFrame(0);
        }
        // The sheet is added after the layout's widgets, so it has to be sent behind them or it
        // would cover them.
        SetWidgetOrder(kDiceResultBackground, false);
    }
    // Built showing a win, silently: the first outcome shown then plays only its own sound.
    ShowOutcome(kWon);
}

void CUIDiceResult::ShowOutcome(int outcome) {
    // An outcome outside 0 to 2 matches no entry and hides all three pictures.
    for (int shown = kLost; shown <= kSafe; ++shown) {
        ShowWidget(Hollo3D::MakeUID(kDiceResultPictures[shown]), shown == outcome, 0.0f);
    }
    const CAppDice* app = CAppDice::GetApp();
    const bool hosting = app != nullptr && app->m_bHosting != 0;
    ShowWidget(kDiceResultAgain, hosting, 0.0f);
    ShowWidget(kDiceResultExit, hosting, 0.0f);
}

void CUIDiceResult::ShowResult(int outcome) {
    ShowOutcome(outcome);
    // Checked before the table is indexed; by now ShowOutcome has already hidden the pictures for
    // such a value.
    if (outcome < kLost || outcome > kSafe) {
        return;
    }
    const uint32_t uid = Hollo3D::MakeUID(kDiceResultPictures[outcome]);
    if (Hollo3D::CBodyImage* image = GetWidgetBodyImage(uid)) {
        image->ResetAnim();
    }
    CMsound::PlayUID(uid, false);
}

void CUIDiceResult::Open(bool modal, bool keepBelowUpdating, bool keepBelowVisible) {
    CUIBase::Open(modal, keepBelowUpdating, keepBelowVisible);
    Update(0.1);
}

void CUIDiceResult::DoCommand(Hollo3D::CWidget* widget) {
    if (!PlayCommandSound(widget)) {
        return;
    }
    if (widget->m_nUID == kDiceResultAgain) {
        Close(static_cast<int>(kDiceResultAgain), true);
    } else if (widget->m_nUID == kDiceResultExit) {
        if (CAppDice* app = CAppDice::GetApp()) {
            // The window stays open here; what follows depends on the answer given to
            // OnExitAnswer.
            app->ShowMessage(&CAppDice::OnExitAnswer, "Exit Game", "Do you really want to quit?");
        }
    } else {
        DoAudioCommand(widget);
    }
}

void CUIDiceResult::OnClose() {
    CUIBase::OnClose();
    // Any other result ends here, with no message sent and no new round.
    if (m_nResult != static_cast<int32_t>(kDiceResultAgain)) {
        return;
    }
    if (CDiceClient* client = CAppDice::GetClient()) {
        client->SendDiceNext();
    }
    if (CAppDice* app = CAppDice::GetApp()) {
        app->AskDiceRound();
    }
}
