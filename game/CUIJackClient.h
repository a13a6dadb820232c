#pragma once
// The handset screen of a Black Jack player: chips thrown onto the table build a bet of up to
// 500, the deal button places it, and the player hits, stands or doubles as the cards come. At
// the end of the hand the chips slide to or away from the player and the money follows. The
// screen also owns the 53 card pictures every hand view takes its cards from, so it lives for the
// whole game.

#include "game/CUIJackPoker.h"

#include <array>
#include <memory>
#include <vector>

class CUIJackClient : public CUIJackPoker {
public:
    static constexpr int32_t kBetLimit = 500;
    static constexpr int kCardPictures = 53;
    static constexpr float kMoneyTurn = 0.663225f;  // radians

    CUIJackClient();
    ~CUIJackClient() override;

    // The payout in percent of the bet: -100 for a bust, 150 for a Black Jack (0 against the
    // dealer's), else 100, 0 or -100 by the totals, a dealer over 21 paying any hand left.
    static int PayoutPercent(int playerTotal, bool playerBlackJack, int dealerTotal, bool dealerBlackJack);

    // The picture of a card code (52 the back); null outside 0 to 52.
    Hollo3D::CTexture* CardTexture(int code) const;

    // Empties the table for a new bet, the money kept.
    void NewHand();
    // The host's turn: the actions offered, or a stand sent at once with five cards or 21 and more.
    void OnMyTurn();
    // A card of the own hand dropping in from above; a stand goes out by itself once the hand
    // cannot take another card.
    void AddMyCard(int8_t code);
    void SettleHand(int dealerTotal, bool dealerBlackJack);

    void AddChip(Hollo3D::CWidget* chip, int32_t value);
    void PlaceBet();
    void EnableActions(bool on);
    void EnableChips(int32_t remaining);
    void ShowDouble(bool on);

    // The hand view, then the table chips' glides.
    void Update(double dt) override;
    // The window, then the table chips on top.
    void Draw() override;
    void DoCommand(Hollo3D::CWidget* widget) override;
    void OnClose() override;

    std::vector<std::unique_ptr<Hollo3D::CBodyImage>> m_tableChips;  // thrown this hand

private:
    // Two cards totalling 11.
    bool MayDouble() const;
    void SendCode(uint8_t code) const;
    // The test button: the next deal gives every hand an ace and a ten.
    void StackShoe() const;

    std::array<Hollo3D::CBodyImage*, kCardPictures> m_cardImages{};  // owned
};
