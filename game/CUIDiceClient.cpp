/*
 * Turns handset acceleration into cup rattles: while shaking is on, Update compares the current
 * reading with the one kept from the frame before and, on a sharp enough change, plays a sound and
 * moves the cup image. Open primes that kept reading before m_bShaking lets Update count, and
 * DoCommand drops the flag before handing over to the bid screen.
 */
#include "game/CUIDiceClient.h"

#include "game/CAppDice.h"
#include "game/CMsound.h"
#include "game3d/core/CBodyImage.h"
#include "game3d/core/IController.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t kDiceClientCup = Hollo3D::MakeUID("A_up");
constexpr uint32_t kDiceClientStart = Hollo3D::MakeUID("strt");
constexpr uint32_t kDiceClientRoll = Hollo3D::MakeUID("roll");
constexpr Hollo3D::ENUM_INTERPOLATION kDiceClientCupCurve = 5;
constexpr double kDiceClientOpenSeconds = 0.6;

// A value from 0 to 1 drawn in 6000 steps.
float DiceClientRandom() {
    return static_cast<float>(std::rand() % 6001) / 6000.0f;
}

// Seconds since the readout was last written; one for the process.
double s_diceClientReadoutTimer = 0.0;

}  // namespace

CUIDiceClient::CUIDiceClient() : CUIBase("data_lumo/ui/dice_client_start.ui2") {
    m_pCup = GetWidgetBodyImage(kDiceClientCup);
    AddWidgetText(kUIDReadout, 200, 32, "");
}

void CUIDiceClient::ReadAcceleration(float* acceleration) {
    if (Hollo3D::CAppEngine::m_pController != nullptr) {
        Hollo3D::CAppEngine::m_pController->GetAcceleration(&acceleration[0], &acceleration[1], &acceleration[2], true);
    }
}

void CUIDiceClient::Open(bool modal, bool keepBelowUpdating, bool keepBelowVisible) {
    m_bShaking = false;
    CUIBase::Open(modal, keepBelowUpdating, keepBelowVisible);
    ReadAcceleration(m_vAccelPrev);
    // With the flag still off this step advances only the base window, so 0.6 s of opening can't
    // rattle the cup.
    Update(kDiceClientOpenSeconds);
    m_bShaking = true;
}

void CUIDiceClient::Update(double dt) {
    CUIBase::Update(dt);
    if (!m_bShaking) {
        return;
    }
    m_fCooldown -= static_cast<float>(dt);
    // Zeros remain when there is no controller; a kept reading of zeros has length 0 and fails the
    // shake test below.
    float now[3] = {0.0f, 0.0f, 0.0f};
    ReadAcceleration(now);
    if (CAppDice::s_bPreview != 0) {
        s_diceClientReadoutTimer += dt;
        if (s_diceClientReadoutTimer > 1.0) {
            s_diceClientReadoutTimer = 0.0;
            char readout[64];
            std::snprintf(readout, sizeof readout, "Accel(%5.2f, %5.2f, %5.2f)", now[0], now[1], now[2]);
            SetWidgetText(kUIDReadout, readout);
        }
    }
    const float lengthSquared =
        m_vAccelPrev[0] * m_vAccelPrev[0] + m_vAccelPrev[1] * m_vAccelPrev[1] + m_vAccelPrev[2] * m_vAccelPrev[2];
    const float dot = m_vAccelPrev[0] * now[0] + m_vAccelPrev[1] * now[1] + m_vAccelPrev[2] * now[2];
    // A resting reading of (0, 0, -1) has squared length 1 and dot 1 with itself: no shake. If the
    // next reading is (0.9, 0, -0.2), the dot is 0.2, below 0.4, and it counts.
    if (lengthSquared > kShakeLengthSquared && dot < kShakeDot && m_fCooldown <= 0.0f) {
        CMsound::PlayUID(kDiceClientRoll, false);
        // Gives 0.1 to 0.3 s. The nudge below takes the same time, so the cup arrives just as the
        // next shake may count.
        m_fCooldown = 0.1f + 0.2f * DiceClientRandom();
        if (m_pCup != nullptr) {
            Hollo3D::CAnimKey2D key;
            key.x = 30.0f * DiceClientRandom() - 15.0f;
            key.y = 14.0f * DiceClientRandom() - 8.0f;
            m_pCup->TransitTo(key, m_fCooldown, kDiceClientCupCurve);
        }
    }
    // Kept on each frame, shake or not, so the test compares neighbouring readings.
    for (int axis = 0; axis < 3; ++axis) {
        m_vAccelPrev[axis] = now[axis];
    }
}

void CUIDiceClient::DoCommand(Hollo3D::CWidget* widget) {
    if (!PlayCommandSound(widget)) {
        return;
    }
    if (widget->m_nUID == kDiceClientStart) {
        CMsound::StopUID(kDiceClientRoll);
        m_bShaking = false;
        if (CAppDice* app = CAppDice::GetApp()) {
            app->ShowDiceBid();
        }
    } else if (widget->m_nUID == kUIDExit) {
        CloseToLeave();
    } else {
        DoAudioCommand(widget);
    }
}

void CUIDiceClient::OnClose() {
    CUIBase::OnClose();
    LeaveOnExit();
}
