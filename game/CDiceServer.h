#pragma once
// The host of a game: one peer for up to six players, the authoritative player list and the
// room's state. Made once by the application and kept: going back to the lobby only stops its
// peer, and the next game starts the same object again.
//
// Liar's Dice: every player has five dice, faces 0 to 5; face 0 is wild for every other face.
// Turns go round the list; a player raises the standing bid or challenges it. The host refuses
// what it cannot act on: moves from a handset that is not the current player or has no record,
// a bid on a face past 5 or of quantity 0, a challenge with no standing bid.

#include "game/CGroupPlayer.h"
#include "game/CMnetRak.h"
#include "game/GameMessages.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CDataPlayer;
class CUIJackHost;
class CUIDiceHost;

class CDiceServer : public CMnetRak, public CGroupPlayer {
public:
    static constexpr int kShoeSize = 208;
    static constexpr unsigned kMaxPlayers = 6;
    static constexpr unsigned kLiarWaitMs = 2500;

    // What a challenge on a standing bid comes to.
    struct Challenge {
        unsigned count = 0;           // dice that make the bid's face, the wild zeros included
        bool challengerWins = false;  // the bid's quantity is more than the count
    };
    static Challenge DecideChallenge(const std::vector<std::unique_ptr<CDataPlayer>>& players, uint8_t face,
                                     uint8_t quantity);

    CDiceServer() = default;
    ~CDiceServer() override { ClearPlayers(); }

    plat::peer::PluginReceiveResult OnReceive(plat::peer::Packet* packet) override;
    void OnClose() override { m_liarWait.reset(); }
    // Ends the wait after a challenge once it is due, then hands every waiting packet on.
    void Update() override;

    void OnLogin(const plat::peer::Packet& packet);
    void OnPlayerLeft(const plat::peer::Packet& packet);
    // The advertisement with the player count and the room's state, as the peer's ping answer.
    void UpdatePingResponse();
    void SendPlayerList(const plat::peer::SystemAddress& address, const std::vector<GameMessages::PlayerEntry>& list,
                        bool broadcast);

    // Closes the room, rolls every player's dice and sends them, then the turn with no bid.
    void NewDiceRound();
    // A player left a Liar's Dice game: the table seats those still listed, whoever's turn it was.
    // While the bids go on and the turn or the standing bid left with the player, the turn player
    // (the one after the leaver) is told the turn with the bid that still stands, if any.
    void ReseatDiceRound(bool turnOrBidLeft);
    void SendDiceTurn(uint8_t face, uint8_t quantity);
    void RecePlayDiceBid(const plat::peer::Packet& packet);
    // Settles the standing bid and tells the challenged bidder "liar"; kLiarWaitMs later (on
    // plat::Clock, the main loop running meanwhile) sends the outcome and gives the loser the
    // next round's first turn. Nobody bids or challenges during the wait; a new round a handset
    // asks for meanwhile starts once the outcome has gone out.
    void RecePlayDiceChallenge(const plat::peer::Packet& packet);
    // Sends the outcome of the challenge waiting for it, if any.
    void FinishDiceChallenge();
    void SendDiceLiar();
    void SendDiceResult(uint32_t winner, uint32_t loser);

    // Black Jack: a shoe of four decks dealt to up to six seats and the dealer of the host's
    // table. Bets count in the betting state only, once a hand, from 1 to kJackBetLimit; hits and
    // doubles only from the current player during the turns; a stand from the current player
    // whenever it comes once the cards are dealt (before the first turn it passes the turn the
    // table then gives); insurance answers only from a seat it was offered to while the table
    // waits for them, and a seat that has not answered within the insurance time-out refused it.
    // A handset's deal request (code 1) is ignored, and nothing changes the table once the game
    // is over.
    static constexpr uint32_t kJackBetLimit = 500;
    static constexpr int kJackReshuffleAfter = 155;
    // Seconds the table waits for insurance answers: the setting "jackInsuranceTimeout", else 15.
    static constexpr double kJackInsuranceTimeout = 15.0;
    static double JackInsuranceTimeout();
    // The gain of a bet paid at `percent`: bet x percent / 100 toward zero, twice for a doubled bet.
    static int64_t JackGain(int32_t bet, int percent, bool doubled);
    void ShuffleShoe();
    void NewJackHand(bool freshStart);
    void RecePlayJackDeal(const plat::peer::Packet& packet);
    void DealJackCards();
    void RecePlayJackCommand(CDataPlayer* player, uint8_t code);
    void GiveJackCard();
    void SendJackTurn();
    // The first turn of the hand: the turn message, or the turn passed on for a player who stood
    // before it.
    void StartJackTurns();
    // The insurance offers nobody answered count as refused, and the hand goes on.
    void ExpireJackInsurance();
    void SendJackCode(uint8_t code);
    void PlayJackDealer();
    void SendPlayJackResult();
    void SendJackRanks();

    // Forgets the turn, the standing bid and a challenge's outcome not yet sent, as a new game or
    // a cleared list needs.
    void ResetTurns() {
        m_pBidLast = m_pTurnCurr = nullptr;
        m_liarWait.reset();
        m_bDiceShown = false;
    }

    CDataPlayer* m_pBidLast = nullptr;   // the player whose bid stands
    CDataPlayer* m_pTurnCurr = nullptr;  // the player whose turn it is
    uint8_t m_bRoomOpen = 1;             // the waiting room takes logins
    bool m_bJackStoodEarly = false;      // the last player stood before the first turn
    int32_t m_nCardNext = 0;             // next shoe position
    uint8_t m_shoe[kShoeSize] = {};

private:
    // A settled challenge whose outcome goes out at `due`.
    struct LiarWait {
        double due = 0.0;
        uint32_t winner = 0;
        uint32_t loser = 0;
        bool nextRoundAsked = false;  // a handset asked for the next round during the wait
    };

    // The host waiting room shows the list.
    void ShowPlayersOnScreen();
    CDataPlayer* SenderOf(const plat::peer::Packet& packet) const;
    std::vector<GameMessages::PlayerEntry> Entries() const;
    // Whether the player is the one of this handset's own client.
    bool IsOwnPlayer(const CDataPlayer* player) const;

    // Black Jack helpers.
    CUIJackHost* JackTable() const;
    int JackSeatOf(const CDataPlayer* player) const;
    uint8_t DrawJackCard();
    void PassJackTurn();
    // A stand from the player whose turn it is.
    void StandJack();
    void CloseJackInsurance();
    // The application's Liar's Dice table, or null.
    static CUIDiceHost* DiceTable();

    std::optional<LiarWait> m_liarWait;
    bool m_bDiceShown = false;  // the round's dice are uncovered: a challenge ended its bids
};
