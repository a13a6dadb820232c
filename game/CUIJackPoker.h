#pragma once
// The screen base that shows one Black Jack hand: up to five cards dealt with a delay that slide
// into their slots ("pok0" .. "pok4"), the total with its bust, 21 and Black Jack marks, the bet,
// the money, the insurance mark and the gain of the hand floating away. Card codes are suit x 13
// + rank (suits club, diamond, heart, spade; rank 0 the ace, 10 to 12 jack, queen, king); 52 is
// the back. Their pictures are those of the application's player screen, which must exist before
// a card is added. All hand views share one deal delay, so cards dealt in one burst, to any hand,
// show 0.5 s apart. The total and its marks count the cards shown face up only: a hole card shown
// by its back gives nothing away until it turns; the rules (Total) count the real cards.

#include "game/CUIBase.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace Hollo3D {
class CBodyImage;
class CTexture;
class CWidgetPicture;
}  // namespace Hollo3D

class CUIJackPoker : public CUIBase {
public:
    static constexpr int kSlots = 5;
    static constexpr int32_t kStartMoney = 3000;
    static constexpr int kCardBack = 52;
    static constexpr double kDealStep = 0.5;
    static constexpr float kSlideSeconds = 1.0f;
    static constexpr float kFadeSeconds = 0.2f;
    // Insurance states.
    static constexpr int32_t kInsuranceNone = 0;
    static constexpr int32_t kInsuranceOffered = 1;
    static constexpr int32_t kInsuranceDeclined = 2;
    static constexpr int32_t kInsuranceTaken = 3;

    struct CardSlot {
        Hollo3D::CWidgetPicture* picture = nullptr;  // not owned
        double delay = 0.0;                          // seconds until the card shows
        bool pending = false;
        int8_t shown = kCardBack;  // the code its picture shows
    };

    explicit CUIJackPoker(const char* layoutFile);

    // Aces count 1, or 11 while that keeps the hand at 21 or under; faces count 10; empty is 0.
    static int HandTotal(const std::vector<int8_t>& cards);
    // The deal delay every hand view shares.
    static double& DealDelay() { return s_dDealDelay; }

    // Empties the hand, the bet and the insurance; a new game also sets the money to 3000.
    void Reset(bool newGame);
    // Appends the card and deals it to the next slot, sliding in from the offset (x, y) once the
    // shared delay has run; false, nothing changed, with five cards already.
    bool AddCard(int8_t code, float x, float y);
    // Deals a picture to a chosen slot after the delay without touching the hand (a card shown
    // face down, and later turned over).
    void DealToSlot(int slot, int8_t code, float x, float y, double delay);

    // Shows the cards whose delay ran out; the total follows the cards shown.
    void Update(double dt) override;

    void ShowTotal(const std::vector<int8_t>& cards);
    // Fades out the total's marks (no total, 21, bust, Black Jack) for a new hand.
    void HideTotalMarks();
    virtual void SetTotal(int total);
    void ShowBet();
    void ShowMoney();
    void ShowGain(int32_t gain);
    void SetInsurance(int32_t state);
    // With insurance taken: the bet won on a dealer Black Jack, half the bet lost otherwise.
    void SettleInsurance(bool dealerBlackJack);

    int Total() const { return HandTotal(m_cards); }
    // The cards of the hand on show face up, in slot order.
    std::vector<int8_t> ShownCards() const;

    CardSlot m_slots[kSlots];
    Hollo3D::CBodyImage* m_pGainBody = nullptr;  // not owned: the image of "$+-t"
    std::vector<int8_t> m_cards;                 // the hand, in dealing order
    int32_t m_nRank = 0;                         // 0-based rank by money, on the TV table
    int32_t m_nMoney = kStartMoney;
    int32_t m_nBet = 0;
    int32_t m_nInsurance = kInsuranceNone;
    bool m_bDoubled = false;
    bool m_bHasExit = false;  // only the player's own screen has "exit"

protected:
    // Fades each widget of the list in or out.
    void FadeWidgets(std::initializer_list<const char*> uids, bool visible);
    void PlayOnce(const char* uid);

private:
    // The picture of a card code from the player screen's set; null for a code outside it.
    static Hollo3D::CTexture* CardTexture(int code);
    void DealSlot(CardSlot& slot, int8_t code, float x, float y);

    static inline double s_dDealDelay = 0.0;
};
