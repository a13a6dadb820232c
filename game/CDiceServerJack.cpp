// The Black Jack half of the host: the shoe, bets, the deal, the players' moves, the dealer and
// the settlement. The table (CUIJackHost) holds the hand and paces it.

#include "game/CAppDice.h"
#include "game/CDataPlayer.h"
#include "game/CDiceServer.h"
#include "game/CUIJackClient.h"
#include "game/CUIJackHost.h"
#include "game/CUIJackHostPlayer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/peer/Packet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr float kDiceServerJackSeatRise = -300.0f;
constexpr float kDiceServerJackDealerRise = -120.0f;
// The time given to one card. The deal and the dealer's play multiply it by a card count to set
// the table's timer.
constexpr double kDiceServerJackCardSeconds = 0.5;
constexpr double kDiceServerJackInsuranceSeconds = 1.0;

}  // namespace

// The fraction is dropped before the doubling: a bet of 5 at 150 percent gains 7, and doubled 14,
// not 15. A negative percent gives a loss, cut toward zero as well: 5 at -150 is -7.
int64_t CDiceServer::JackGain(int32_t bet, int percent, bool doubled) {
    const int64_t gain = static_cast<int64_t>(bet) * percent / 100;
    return doubled ? 2 * gain : gain;
}

// Null without an application or without its table. StandJack and CloseJackInsurance use the
// result untested, so their callers must have found a table first.
CUIJackHost* CDiceServer::JackTable() const {
    const CAppDice* app = CAppDice::GetApp();
    return app != nullptr ? static_cast<CUIJackHost*>(app->m_pUIJackHost) : nullptr;
}

int CDiceServer::JackSeatOf(const CDataPlayer* player) const {
    const int index = IndexOf(player);
    // List position and seat number are the same. A null or unlisted player is already -1, and a
    // position past the last seat becomes -1 too, so callers test only for a negative.
    return index < CUIJackHost::kSeats ? index : -1;
}

uint8_t CDiceServer::DrawJackCard() {
    // Only the index wraps, not the counter, as NewJackHand compares the counter with the
    // reshuffle mark. A hand that runs past the end goes on from the start of the shoe: count 208
    // reads position 0.
    const uint8_t card = m_shoe[m_nCardNext % kShoeSize];
    ++m_nCardNext;
    return card;
}

void CDiceServer::ShuffleShoe() {
    m_nCardNext = 0;
    for (int p = 0; p < kShoeSize; ++p) {
        // Card values run 0 to 51 and 208 / 52 = 4, so each value is in the shoe four times. The
        // swaps below only move cards, which keeps that true.
        m_shoe[p] = static_cast<uint8_t>(p % 52);
    }
    for (int p = 0; p < kShoeSize; ++p) {
        std::swap(m_shoe[p], m_shoe[std::rand() % kShoeSize]);
    }
}

void CDiceServer::NewJackHand(bool freshStart) {
    m_bRoomOpen = 0;
    UpdatePingResponse();
    // Checked between hands, so a hand in progress keeps its order. With 155 cards drawn the old
    // shoe still serves; with 156 it is shuffled.
    if (freshStart || m_nCardNext > kJackReshuffleAfter) {
        ShuffleShoe();
    }
    CUIJackHost* table = JackTable();
    if (table != nullptr) {
        for (int i = 0; i < CUIJackHost::kSeats; ++i) {
            CUIJackHostPlayer* seat = table->Seat(i);
            const bool seated = static_cast<size_t>(i) < m_vPlayer.size();
            if (seated) {
                seat->m_nFlags |= Hollo3D::CWidget::WIDGET_VISIBLE;
                seat->Reset(freshStart);
                seat->HideTotalMarks();
                if (freshStart) {
                    seat->SetName(m_vPlayer[static_cast<size_t>(i)]->m_strName.c_str());
                }
                seat->ShowMoney();
            } else {
                seat->m_nFlags &= ~Hollo3D::CWidget::WIDGET_VISIBLE;
            }
        }
    }
    if (CAppDice* app = CAppDice::GetApp()) {
        ++app->m_nRound;
    }
    if (table != nullptr) {
        table->m_nState = CUIJackHost::STATE_IDLE;
        table->Reset(false);
        table->HideTotalMarks();
        table->MarkCurrent(-1);
    }
    SendBitStream(GameMessages::BlackJack(GameMessages::JACK_NEW_HAND), plat::peer::UNASSIGNED_SYSTEM_ADDRESS, true);
}

void CDiceServer::RecePlayJackDeal(const plat::peer::Packet& packet) {
    CUIJackHost* table = JackTable();
    const int index = JackSeatOf(SenderOf(packet));
    plat::peer::BitStream fields = GameMessages::Fields(packet);
    uint32_t bet = 0;
    // The bet is read only after the byte before it has been skipped. Its limits are checked while
    // it is unsigned, so 4294967295 is refused here and cannot become -1 in the signed field.
    if (table == nullptr || index < 0 || table->m_nState != CUIJackHost::STATE_IDLE || !fields.IgnoreBytes(1) ||
        !GameMessages::ReadJackBet(fields, bet) || bet < 1 || bet > kJackBetLimit) {
        return;
    }
    CUIJackHostPlayer* seat = table->Seat(index);
    if (seat->m_nBet != 0) {
        return;
    }
    seat->m_nBet = static_cast<int32_t>(bet);
    seat->ShowBet();
    for (size_t i = 0; i < m_vPlayer.size() && i < CUIJackHost::kSeats; ++i) {
        if (table->Seat(static_cast<int>(i))->m_nBet < 1) {
            return;
        }
    }
    DealJackCards();
}

void CDiceServer::DealJackCards() {
    CUIJackHost* table = JackTable();
    if (table == nullptr || m_vPlayer.empty()) {
        return;
    }
    const int players = std::min(static_cast<int>(m_vPlayer.size()), CUIJackHost::kSeats);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < players; ++i) {
            table->Seat(i)->AddCard(static_cast<int8_t>(DrawJackCard()), 0.0f, kDiceServerJackSeatRise);
        }
        table->AddCard(static_cast<int8_t>(DrawJackCard()), 0.0f, kDiceServerJackDealerRise);
    }
    // The dealer's second card is covered with a back, keeping the delay its slot already had. The
    // card itself stays in m_cards[1], from where PlayJackDealer later uncovers it.
    table->DealToSlot(1, CUIJackPoker::kCardBack, 0.0f, kDiceServerJackDealerRise, table->m_slots[1].delay);
    m_pTurnCurr = m_vPlayer.front().get();
    m_bJackStoodEarly = false;
    // One step for each of the 2 x players + 2 cards and one more: two players give 0.5 x 7 = 3.5
    // seconds.
    table->m_dTimer = kDiceServerJackCardSeconds * (2 * players + 3);
    const std::vector<int8_t>& dealer = table->m_cards;
    // Values 0, 13, 26 and 39 are the aces. With an ace as the dealer's first card every seat in
    // play is offered insurance; otherwise none is.
    const bool ace = dealer[0] % 13 == 0;
    table->m_nState = ace ? CUIJackHost::STATE_DEALT_ACE : CUIJackHost::STATE_READY;
    for (int i = 0; i < players; ++i) {
        CUIJackHostPlayer* seat = table->Seat(i);
        seat->SetInsurance(ace ? CUIJackPoker::kInsuranceOffered : CUIJackPoker::kInsuranceNone);
        GameMessages::JackDeal deal;
        deal.dealer = {static_cast<uint8_t>(dealer[0]), static_cast<uint8_t>(dealer[1])};
        deal.mine = {static_cast<uint8_t>(seat->m_cards[0]), static_cast<uint8_t>(seat->m_cards[1])};
        const CDataPlayer& player = *m_vPlayer[static_cast<size_t>(i)];
        if (player.m_pAddress) {
            SendBitStream(GameMessages::JackDealMessage(deal), *player.m_pAddress, false);
        }
    }
}

void CDiceServer::RecePlayJackCommand(CDataPlayer* player, uint8_t code) {
    CUIJackHost* table = JackTable();
    const int index = JackSeatOf(player);
    // This also stops a null player, for whom JackSeatOf gives -1; below, null would equal
    // m_pTurnCurr while nobody has the turn.
    if (table == nullptr || index < 0) {
        return;
    }
    CUIJackHostPlayer* seat = table->Seat(index);
    const bool onTurn = table->m_nState == CUIJackHost::STATE_TURNS && player == m_pTurnCurr;
    const bool asked =
        table->m_nState == CUIJackHost::STATE_INSURANCE && seat->m_nInsurance == CUIJackPoker::kInsuranceOffered;
    switch (code) {
        case GameMessages::JACK_HIT:
            if (onTurn) {
                GiveJackCard();
            }
            break;
        case GameMessages::JACK_DOUBLE:
            if (onTurn) {
                // The card comes before the pass because GiveJackCard deals to m_pTurnCurr; the
                // other way round the next player would get it. SendPlayJackResult later reads the
                // doubled mark.
                GiveJackCard();
                seat->m_bDoubled = true;
                seat->ShowBet();
                PassJackTurn();
            }
            break;
        case GameMessages::JACK_STAND:
            if (player == m_pTurnCurr) {
                StandJack();
            }
            break;
        case GameMessages::JACK_INSURANCE_TAKE:
        case GameMessages::JACK_INSURANCE_REFUSE:
            if (asked) {
                seat->SetInsurance(code == GameMessages::JACK_INSURANCE_TAKE ? CUIJackPoker::kInsuranceTaken
                                                                             : CUIJackPoker::kInsuranceDeclined);
                CloseJackInsurance();
            }
            break;
        default:  // a handset's deal request (1) and the host's own codes change nothing
            break;
    }
}

// Runs after each answer and returns while a listed seat is undecided. With seats taken, declined
// and offered it waits; the third answer moves the state on and starts the one-second pause.
void CDiceServer::CloseJackInsurance() {
    CUIJackHost* table = JackTable();
    for (size_t i = 0; i < m_vPlayer.size() && i < CUIJackHost::kSeats; ++i) {
        if (table->Seat(static_cast<int>(i))->m_nInsurance == CUIJackPoker::kInsuranceOffered) {
            return;
        }
    }
    table->m_nState = CUIJackHost::STATE_INSURANCE_CLOSED;
    table->m_dTimer = kDiceServerJackInsuranceSeconds;
    SendJackCode(GameMessages::JACK_INSURANCE_CLOSED);
}

void CDiceServer::StandJack() {
    const int32_t state = JackTable()->m_nState;
    if (state == CUIJackHost::STATE_TURNS) {
        PassJackTurn();
        return;
    }
    const bool dealt = state == CUIJackHost::STATE_DEALT_ACE || state == CUIJackHost::STATE_INSURANCE ||
                       state == CUIJackHost::STATE_INSURANCE_CLOSED || state == CUIJackHost::STATE_READY;
    // Once everybody has stood, m_pTurnCurr still names the last player, so a second stand from
    // that player must be dropped here.
    if (!dealt || m_bJackStoodEarly) {
        return;
    }
    // Before the first turn the turn moves on quietly; the table's first turn then goes to the
    // player after, or to the dealer when everybody stood.
    CDataPlayer* next = NextPlayer(m_pTurnCurr);
    // The last player's successor is the first, which means nobody is left. The turn then stays
    // put and only the flag is set, because SendJackCode broadcasts nothing without a turn player.
    // With A, B and C, two early stands move the turn to C, and C's own stand sets the flag.
    if (next == nullptr || next == m_vPlayer.front().get()) {
        m_bJackStoodEarly = true;
    } else {
        m_pTurnCurr = next;
    }
}

void CDiceServer::StartJackTurns() {
    if (std::exchange(m_bJackStoodEarly, false)) {
        PassJackTurn();
    } else {
        SendJackTurn();
    }
}

double CDiceServer::JackInsuranceTimeout() {
    return plat::Settings::shared().number(plat::SettingKeys::jackInsuranceTimeout, kJackInsuranceTimeout);
}

void CDiceServer::ExpireJackInsurance() {
    CUIJackHost* table = JackTable();
    if (table == nullptr || table->m_nState != CUIJackHost::STATE_INSURANCE) {
        return;
    }
    // Every open offer is refused first, so the one call below finds none left and closes at once.
    for (size_t i = 0; i < m_vPlayer.size() && i < CUIJackHost::kSeats; ++i) {
        CUIJackHostPlayer* seat = table->Seat(static_cast<int>(i));
        if (seat->m_nInsurance == CUIJackPoker::kInsuranceOffered) {
            seat->SetInsurance(CUIJackPoker::kInsuranceDeclined);
        }
    }
    CloseJackInsurance();
}

void CDiceServer::PassJackTurn() {
    CDataPlayer* next = NextPlayer(m_pTurnCurr);
    // The null test comes first because an empty list has no front(). A wrap to the first player
    // ends the turns: the dealer plays, and SendJackTurn, finding no turn player, clears the mark
    // and sends nothing.
    if (next == nullptr || next == m_vPlayer.front().get()) {
        m_pTurnCurr = nullptr;
        PlayJackDealer();
    } else {
        m_pTurnCurr = next;
    }
    SendJackTurn();
}

void CDiceServer::GiveJackCard() {
    if (m_pTurnCurr == nullptr) {
        return;
    }
    // Drawn once, so the handset and the host's seat get the same card.
    const uint8_t card = DrawJackCard();
    if (m_pTurnCurr->m_pAddress) {
        SendBitStream(GameMessages::JackCard(card), *m_pTurnCurr->m_pAddress, false);
    }
    CUIJackHost* table = JackTable();
    const int index = JackSeatOf(m_pTurnCurr);
    if (table != nullptr && index >= 0) {
        table->Seat(index)->AddCard(static_cast<int8_t>(card), 0.0f, kDiceServerJackSeatRise);
    }
}

void CDiceServer::SendJackTurn() {
    if (CUIJackHost* table = JackTable()) {
        table->MarkCurrent(m_pTurnCurr != nullptr ? JackSeatOf(m_pTurnCurr) : -1);
    }
    if (m_pTurnCurr != nullptr && m_pTurnCurr->m_pAddress) {
        SendBitStream(GameMessages::BlackJack(GameMessages::JACK_YOUR_TURN), *m_pTurnCurr->m_pAddress, false);
    }
}

// Without a turn player the code is not broadcast and only the mark changes, so callers must send
// before the turn is cleared.
void CDiceServer::SendJackCode(uint8_t code) {
    if (CUIJackHost* table = JackTable()) {
        table->MarkCurrent(m_pTurnCurr != nullptr ? JackSeatOf(m_pTurnCurr) : -1);
    }
    if (m_pTurnCurr != nullptr) {
        SendBitStream(GameMessages::BlackJack(static_cast<GameMessages::BlackJackCode>(code)),
                      plat::peer::UNASSIGNED_SYSTEM_ADDRESS, true);
    }
}

void CDiceServer::PlayJackDealer() {
    CUIJackHost* table = JackTable();
    if (table == nullptr || table->m_cards.size() < 2) {
        return;
    }
    // Nobody acts while the dealer plays (also when a dealer Black Jack cuts the turns short).
    m_pTurnCurr = nullptr;
    int total = table->Total();
    table->SetTotal(total);
    // The dealer draws on 16 or less and stops on 17 or more, or when the slots are full: 10 and 6
    // draw, 10 and 7 do not.
    while (total <= 16 && table->m_cards.size() < CUIJackPoker::kSlots) {
        table->AddCard(static_cast<int8_t>(DrawJackCard()), 0.0f, kDiceServerJackDealerRise);
        total = table->Total();
    }
    table->DealToSlot(1, table->m_cards[1], 0.0f, 0.0f, 0.0);
    table->m_nState = CUIJackHost::STATE_DEALER_DONE;
    table->m_dTimer = kDiceServerJackCardSeconds * static_cast<double>(table->m_cards.size());
}

void CDiceServer::SendPlayJackResult() {
    CUIJackHost* table = JackTable();
    if (table == nullptr) {
        return;
    }
    const int dealerTotal = table->Total();
    // A total of 21 is Black Jack only with two cards; 7, 7 and 7 is an ordinary 21. The same test
    // is made for each seat below.
    const bool dealerBlackJack = dealerTotal == 21 && table->m_cards.size() == 2;
    for (size_t i = 0; i < m_vPlayer.size() && i < CUIJackHost::kSeats; ++i) {
        CUIJackHostPlayer* seat = table->Seat(static_cast<int>(i));
        const int total = seat->Total();
        const int percent =
            CUIJackClient::PayoutPercent(total, total == 21 && seat->m_cards.size() == 2, dealerTotal, dealerBlackJack);
        const auto gain = static_cast<int32_t>(JackGain(seat->m_nBet, percent, seat->m_bDoubled));
        seat->m_nMoney += gain;
        seat->ShowMoney();
        seat->ShowGain(gain);
        plat::logDebugf("SendPlayJackResult: [#%d]Player %d/($%d)", static_cast<int>(i), static_cast<int>(gain),
                        static_cast<int>(seat->m_nMoney));
    }
    // The handsets get the dealer's result and not their gains; these two values are the dealer's
    // share of what PayoutPercent takes.
    SendBitStream(GameMessages::DealerHand(static_cast<uint8_t>(dealerTotal), dealerBlackJack),
                  plat::peer::UNASSIGNED_SYSTEM_ADDRESS, true);
}

void CDiceServer::SendJackRanks() {
    CUIJackHost* table = JackTable();
    if (table == nullptr) {
        return;
    }
    for (size_t i = 0; i < m_vPlayer.size() && i < CUIJackHost::kSeats; ++i) {
        const CDataPlayer& player = *m_vPlayer[i];
        if (player.m_pAddress) {
            // The rank is sent as the seat holds it now, so it must be set before this call.
            const auto rank = static_cast<uint8_t>(table->Seat(static_cast<int>(i))->m_nRank);
            SendBitStream(GameMessages::JackRank(rank), *player.m_pAddress, false);
        }
    }
}
