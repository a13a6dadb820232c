#pragma once
// The Liar's Dice shake screen: the player rattles the cup by shaking the handset. A shake is a
// sharp turn of the measured acceleration away from the last reading; each one plays the rattle
// and nudges the cup, then a short random cooldown passes before the next can count. "strt" ends
// the shaking and opens the bid screen.

#include "game/CUIBase.h"

namespace Hollo3D {
class CBodyImage;
}

class CUIDiceClient : public CUIBase {
public:
    static constexpr uint32_t kUIDReadout = 123456;
    static constexpr float kShakeLengthSquared = 0.3f;
    static constexpr float kShakeDot = 0.4f;

    CUIDiceClient();

    // Shaking off while the window opens and settles for 0.6 s, the last reading the live one.
    void Open(bool modal, bool keepBelowUpdating, bool keepBelowVisible) override;
    // While shaking is on: the cooldown runs down, and a shake rattles the cup.
    void Update(double dt) override;
    // "exit" leaves the game.
    void DoCommand(Hollo3D::CWidget* widget) override;
    void OnClose() override;

    bool m_bShaking = false;
    float m_fCooldown = 0.0f;  // seconds before the next shake counts
    float m_vAccelPrev[3] = {0.0f, 0.0f, 0.0f};
    Hollo3D::CBodyImage* m_pCup = nullptr;  // the cup's image, not owned

private:
    static void ReadAcceleration(float* acceleration);
};
