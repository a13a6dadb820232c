/*
 * Drives a Black Jack hand on the table from one state variable. Each frame Update advances the
 * dealer's hand and the seats, then either counts m_dTimer down or runs Step for m_nState. Step
 * sets the follow-up state before it calls CDiceServer, so a state set during that call is not
 * overwritten. The states that Step does not handle last until code elsewhere sets m_nState.
 */
#include "game/CUIJackHost.h"

#include "game/CAppDice.h"
#include "game/CDiceServer.h"
#include "game/CUIJackHostPlayer.h"
#include "game/CUIJackResult.h"
#include "game/GameMessages.h"
#include "game3d/ui/LayoutTags.h"
#include "platform/core/Clock.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

// The pause between the closing of the insurance and the first turn.
constexpr double kJackHostReadySeconds = 2.0;
constexpr double kJackHostResultSeconds = 4.0;

}  // namespace

CUIJackHost::CUIJackHost() : CUIJackPoker("data_lumo/ui_bj/bj_host.ui2") {
    for (auto& seat : m_seats) {
        seat = std::make_unique<CUIJackHostPlayer>();
    }
    m_pResult = std::make_unique<CUIJackResult>();
    SetWidgetText(Hollo3D::MakeUID("Ver0"), CAppDice::GetVersion());
    for (int i = 0; i < kSeats; ++i) {
        // Seat gives null only outside 0 to 5, so the seats of this array can be used unchecked
        // once this constructor has filled them.
        CUIJackHostPlayer& seat = *m_seats[static_cast<size_t>(i)];
        seat.ResetLayout();
        seat.SetPosition(kSeatPositions[static_cast<size_t>(i)][0], kSeatPositions[static_cast<size_t>(i)][1], 0.0f);
        seat.m_nFlags &= ~Hollo3D::CWidget::WIDGET_VISIBLE;  // until a player sits there
    }
    m_pResult->ResetLayout();
    // The dealer has no bet and no money of its own.
    ShowWidget(Hollo3D::MakeUID("$b_t"), false, 0.0f);
    ShowWidget(Hollo3D::MakeUID("$m_t"), false, 0.0f);
    m_nState = STATE_IDLE;
    m_dTimer = 0.0;
    ShowInsuranceCaption(false);
    SetInsurance(kInsuranceNone);
    // One second outlasts the 0.2 s fades started above. The seats must exist by now, since Update
    // dereferences each of them; the timed step does nothing in STATE_IDLE.
    Update(1.0);
}

CUIJackHost::~CUIJackHost() {
    // Seats first, then the standings: left to the member destructors, the order would be the
    // reverse of the declarations. The destructor lives here because the header only
    // forward-declares both classes.
    for (auto& seat : m_seats) {
        seat.reset();
    }
    m_pResult.reset();
}

CUIJackHostPlayer* CUIJackHost::Seat(int index) const {
    return index >= 0 && index < kSeats ? m_seats[static_cast<size_t>(index)].get() : nullptr;
}

// Capped at kSeats, so a longer player list never leads to a null Seat. Without a host it is 0 and
// the loops over the seated players do not run.
int CUIJackHost::SeatedCount() const {
    const CDiceServer* host = CAppDice::GetHost();
    return host != nullptr ? std::min(static_cast<int>(host->GetPlayers().size()), kSeats) : 0;
}

void CUIJackHost::ShowInsuranceCaption(bool visible) {
    FadeWidgets({"A_tt", "w_BG"}, visible);
}

void CUIJackHost::Update(double dt) {
    CUIJackPoker::Update(dt);
    for (auto& seat : m_seats) {
        seat->Update(dt);
    }
    // The frame that uses up the timer still returns, and the step follows on the next one: with
    // 2.0 s and frames of 0.5 s, four frames count down and the fifth steps. With the timer at 0,
    // Step runs every frame.
    if (m_dTimer > 0.0) {
        m_dTimer -= dt;
        return;
    }
    // The overshoot below zero is dropped, not taken off the next wait.
    m_dTimer = 0.0;
    Step();
}

void CUIJackHost::Step() {
    CDiceServer* host = CAppDice::GetHost();
    switch (m_nState) {
        case STATE_DEALT_ACE:
            m_nState = STATE_INSURANCE;
            ShowInsuranceCaption(true);
            m_nInsurance = kInsuranceOffered;
            // The time-out is a point on the clock, not a value of m_dTimer. The timer stays at 0,
            // so STATE_INSURANCE compares the clock on every frame.
            m_dInsuranceDeadline = plat::Clock::now() + CDiceServer::JackInsuranceTimeout();
            if (host != nullptr) {
                host->SendJackCode(GameMessages::JACK_INSURANCE_OFFER);
            }
            break;
        case STATE_INSURANCE:
            // A nanosecond's slack, so that frames of a manual clock that add up to the time-out reach it.
            if (host != nullptr && plat::Clock::now() + 1e-9 >= m_dInsuranceDeadline) {
                host->ExpireJackInsurance();
            }
            break;
        case STATE_INSURANCE_CLOSED: {
            m_nState = STATE_READY;
            ShowInsuranceCaption(false);
            m_nInsurance = kInsuranceNone;
            m_dTimer = kJackHostReadySeconds;
            // Total counts the real cards, so a hole card still face down is included. Two cards
            // are required: codes 0 and 12 give 1 + 10, raised to 21, while a 21 of three cards is
            // no Black Jack.
            const bool dealerBlackJack = m_cards.size() == 2 && Total() == 21;
            bool settled = false;
            for (int i = 0; i < SeatedCount(); ++i) {
                CUIJackHostPlayer* seat = Seat(i);
                if (seat->m_nInsurance == kInsuranceTaken) {
                    seat->SettleInsurance(dealerBlackJack);
                    settled = true;
                }
                // Must follow SettleInsurance, which pays only while the seat's state is still
                // kInsuranceTaken. Clearing it also keeps the same insurance from being settled
                // twice.
                seat->SetInsurance(kInsuranceNone);
            }
            if (settled && dealerBlackJack && host != nullptr) {
                host->PlayJackDealer();
            }
            break;
        }
        case STATE_READY:
            m_nState = STATE_TURNS;
            if (host != nullptr) {
                host->StartJackTurns();
            }
            break;
        case STATE_DEALER_DONE:
            // Holds STATE_RESULTS for its 4 seconds before the step that asks for a new hand.
            m_dTimer = kJackHostResultSeconds;
            m_nState = STATE_RESULTS;
            if (host != nullptr) {
                host->SendPlayJackResult();
            }
            break;
        case STATE_RESULTS:
            m_nState = STATE_IDLE;
            if (host != nullptr) {
                host->NewJackHand(false);
            }
            break;
        default:  // betting, waiting for answers, turns and the end wait for the host
            break;
    }
}

void CUIJackHost::Draw() {
    CUIJackPoker::Draw();
    // The standings take the seats' place: none of their texts shows around the result panel.
    for (int i = kSeats - 1; i >= 0 && m_nState != STATE_OVER; --i) {
        CUIJackHostPlayer* seat = Seat(i);
        if ((seat->m_nFlags & Hollo3D::CWidget::WIDGET_VISIBLE) != 0) {
            seat->Draw();
        }
    }
    if (m_nState == STATE_OVER) {
        m_pResult->Draw();
    }
}

// Only logs the command and plays its sound; no widget of the table starts an action here. A null
// widget is logged with id 0 and a press time of 0.
void CUIJackHost::DoCommand(Hollo3D::CWidget* widget) {
    const uint32_t uid = widget != nullptr ? widget->m_nUID : 0;
    plat::logDebugf("DoCommand(%s:#%03d), LongPress(%5.3f sec)", Hollo3D::UIDText(uid).text, m_nCommands++,
                    widget != nullptr ? widget->m_dPressTimer : 0.0);
    PlayCommandSound(widget);
}

// ShowTotal in the base reaches this override whenever a card appears, so the number stays hidden
// during a turn while the bust, 21 and Black Jack marks still follow the cards.
void CUIJackHost::SetTotal(int total) {
    const CDiceServer* host = CAppDice::GetHost();
    CUIJackPoker::SetTotal(host != nullptr && host->m_pTurnCurr != nullptr ? 0 : total);
}

void CUIJackHost::MarkCurrent(int index) {
    for (int i = 0; i < kSeats; ++i) {
        Seat(i)->ShowWidget(Hollo3D::MakeUID("curr"), i == index, 0.0f);
    }
    // Only -1 refreshes the number. Another index outside the seats would just clear every mark.
    if (index == -1) {
        const CAppDice* app = CAppDice::GetApp();
        char text[16];
        std::snprintf(text, sizeof text, "%d", app != nullptr ? static_cast<int>(app->m_nRound) : 0);
        SetWidgetText(Hollo3D::MakeUID("rouT"), text);
    }
}

void CUIJackHost::RankSeats() {
    std::vector<int> order(static_cast<size_t>(SeatedCount()));
    std::iota(order.begin(), order.end(), 0);
    // Stable, so players with equal money keep their list order and still get different ranks:
    // 3000, 3500 and 3000 become ranks 1, 0 and 2.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return Seat(a)->m_nMoney > Seat(b)->m_nMoney; });
    for (size_t rank = 0; rank < order.size(); ++rank) {
        // order maps a rank to a seat, and this writes the inverse into the seats. Seats without a
        // player keep their old rank.
        Seat(order[rank])->m_nRank = static_cast<int32_t>(rank);
    }
}
