#pragma once
// The Black Jack table the host draws for the TV: the dealer's hand (this view itself), six
// player seats in an arc and the final standings. It also paces a hand: each frame, once its
// timer has run out, the state's step runs (offer insurance, settle it, give the first turn,
// settle the hand, start the next) and calls back into the host. The seats and the standings are
// never on the window stack; the table draws them itself.

#include "game/CUIJackPoker.h"

#include <array>
#include <cstdint>
#include <memory>

class CUIJackHostPlayer;
class CUIJackResult;

class CUIJackHost : public CUIJackPoker {
public:
    static constexpr int kSeats = 6;
    // Where each seat's window stands on the 1280 x 720 table.
    static constexpr std::array<std::array<float, 2>, kSeats> kSeatPositions = {
        {{1045.0f, 144.0f}, {857.0f, 247.0f}, {649.0f, 300.0f}, {442.0f, 300.0f}, {234.0f, 247.0f}, {46.0f, 144.0f}}};

    // Table states.
    enum State : int32_t {
        STATE_IDLE = 0,              // betting, no hand running
        STATE_DEALT_ACE = 1,         // dealt, the dealer shows an ace
        STATE_INSURANCE = 2,         // waiting for the insurance answers
        STATE_INSURANCE_CLOSED = 3,  // every seat has answered
        STATE_READY = 4,             // dealt, the first turn comes next
        STATE_TURNS = 5,             // the players' turns
        STATE_DEALER_DONE = 6,       // the dealer has played
        STATE_RESULTS = 7,           // the results on show
        STATE_OVER = 8,              // game over: the standings are drawn
    };

    CUIJackHost();
    ~CUIJackHost() override;

    // The dealer's hand, the seats, then the timed step.
    void Update(double dt) override;
    // The dealer's part, the visible seats from 5 down to 0, and in the last state the standings.
    void Draw() override;
    void DoCommand(Hollo3D::CWidget* widget) override;
    // Hidden (0) while a player's turn runs.
    void SetTotal(int total) override;

    // Shows the turn mark on the seat of `index` only; -1 marks none and shows the hand number.
    void MarkCurrent(int index);
    // The seats of the listed players ranked by money, 0 for the richest.
    void RankSeats();

    CUIJackHostPlayer* Seat(int index) const;
    CUIJackResult* Result() const { return m_pResult.get(); }

    std::array<std::unique_ptr<CUIJackHostPlayer>, kSeats> m_seats;
    std::unique_ptr<CUIJackResult> m_pResult;
    int32_t m_nState = STATE_IDLE;
    double m_dTimer = 0.0;              // seconds until the state's step
    double m_dInsuranceDeadline = 0.0;  // plat::Clock time when unanswered insurance counts as refused

private:
    // The step of the current state, its timer having run out.
    void Step();
    void ShowInsuranceCaption(bool visible);
    // The number of seats with a player.
    int SeatedCount() const;

    int m_nCommands = 0;
};
