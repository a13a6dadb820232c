/*
 * Runs the hosting side of the waiting room and the dice game: messages from the handsets change
 * the player list, the turn and the last bid, and the outcome is sent back to them. A round goes
 * from NewDiceRound through bids to a challenge, which starts the wait in m_liarWait; Update, or
 * an earlier NewDiceRound, ends that wait and sends the result. m_pTurnCurr and m_pBidLast point
 * at records owned by m_vPlayer, so both have to be moved off a player before that player is
 * removed.
 */
#include "game/CDiceServer.h"

#include "game/CAppDice.h"
#include "game/CDataPlayer.h"
#include "game/CDiceClient.h"
#include "game/CMsound.h"
#include "game/CUIDiceHost.h"
#include "game/CUIRoomHost.h"
#include "game3d/io/CIObasic.h"
#include "platform/core/Clock.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/Packet.h"

#include <array>
#include <cstring>

// Counts the dice of all players; face 0 is wild and counts towards each other face, while a bid
// on face 0 counts only itself. The challenger wins only when the bid is higher than the count.
// With two dice of 0 and three of 4, a bid of five 4s meets a count of 5 and the bidder wins; a
// bid of six loses.
CDiceServer::Challenge CDiceServer::DecideChallenge(const std::vector<std::unique_ptr<CDataPlayer>>& players,
                                                    uint8_t face, uint8_t quantity) {
    std::array<unsigned, 6> faces{};
    for (const auto& player : players) {
        for (uint8_t die : player->m_dice) {
            if (die < faces.size()) {
                ++faces[die];
            }
        }
    }
    Challenge challenge;
    if (face < faces.size()) {
        challenge.count = faces[face] + (face != 0 ? faces[0] : 0);
    }
    challenge.challengerWins = quantity > challenge.count;
    return challenge;
}

plat::peer::PluginReceiveResult CDiceServer::OnReceive(plat::peer::Packet* packet) {
    CMnetRak::OnReceive(packet);
    if (!GameMessages::Fits(*packet)) {
        return plat::peer::RR_CONTINUE_PROCESSING;
    }
    // Reading the code advances only this stream. The handlers open their own from the packet,
    // which is why RecePlayDiceBid skips one byte first.
    plat::peer::BitStream fields = GameMessages::Fields(*packet);
    uint8_t code = 0;
    switch (packet->identifier()) {
        case plat::peer::ID_DISCONNECTION_NOTIFICATION:
        case plat::peer::ID_CONNECTION_LOST:
            // A running Black Jack game ends first: its standings are taken while the record is
            // still there, and the table takes no more commands.
            if (m_bRoomOpen == 0) {
                if (CAppDice* app = CAppDice::GetApp()) {
                    app->CloseJackTable();
                }
            }
            OnPlayerLeft(*packet);
            break;
        case MNET_LOGIN:
            OnLogin(*packet);
            break;
        case MNET_PLAYGAME_LIAR_DICE:
            // Dice messages count only from an address that has logged in.
            if (!fields.Read(code) || SenderOf(*packet) == nullptr) {
                break;
            }
            if (code == GameMessages::DICE_NEXT) {
                // A request during the wait only sets a flag, so several requests still start a
                // single round once Update finds the wait over.
                if (m_liarWait) {
                    m_liarWait->nextRoundAsked = true;  // the table sees the dice for the whole wait
                } else {
                    NewDiceRound();
                }
            } else if (code == GameMessages::DICE_CHALLENGE) {
                RecePlayDiceChallenge(*packet);
            } else if (code == GameMessages::DICE_BID) {
                RecePlayDiceBid(*packet);
            }
            Log("MNET_PLAYGAME_LIAR_DICE: [%d]\n", code);
            break;
        case MNET_PLAYGAME_BLACK_JACK:
            if (!fields.Read(code)) {
                break;
            }
            if (code == GameMessages::JACK_BET) {
                RecePlayJackDeal(*packet);
            } else {
                RecePlayJackCommand(SenderOf(*packet), code);
            }
            Log("MNET_PLAYGAME_BLACK_JACK: [%d]\n", code);
            break;
        default:
            break;
    }
    return plat::peer::RR_CONTINUE_PROCESSING;
}

// The returned pointer belongs to m_vPlayer and is good only until that player is removed. Null
// means the address has not logged in.
CDataPlayer* CDiceServer::SenderOf(const plat::peer::Packet& packet) const {
    for (const auto& player : m_vPlayer) {
        if (player->m_pAddress && *player->m_pAddress == packet.systemAddress) {
            return player.get();
        }
    }
    return nullptr;
}

std::vector<GameMessages::PlayerEntry> CDiceServer::Entries() const {
    std::vector<GameMessages::PlayerEntry> entries;
    for (const auto& player : m_vPlayer) {
        entries.push_back({player->m_uid, player->m_strName});
    }
    return entries;
}

// The hosting handset is a client too, with its own mirrored records, so the two sides are matched
// by uid and not by pointer. The answer is false until that client knows its own player.
bool CDiceServer::IsOwnPlayer(const CDataPlayer* player) const {
    const CAppDice* app = CAppDice::GetApp();
    const CDiceClient* client = CAppDice::GetClient();
    return app != nullptr && app->m_bHosting != 0 && client != nullptr && client->m_pPlayerMe != nullptr &&
           client->m_pPlayerMe->m_uid == player->m_uid;
}

void CDiceServer::OnLogin(const plat::peer::Packet& packet) {
    plat::peer::BitStream fields = GameMessages::Fields(packet);
    std::string name;
    if (!GameMessages::ReadLogin(fields, name)) {
        return;
    }
    // A full room or a running game turns the newcomer away by closing the connection; a login
    // that cannot be read is ignored before this and leaves the connection open.
    if (m_vPlayer.size() >= kMaxPlayers || m_bRoomOpen == 0) {
        m_pPeer->CloseConnection(packet.systemAddress, true);
        return;
    }
    Log("numConnection(%d)", static_cast<int>(m_pPeer->GetConnectionList().size()));
    auto player = std::make_unique<CDataPlayer>(name);
    player->m_pAddress = std::make_unique<plat::peer::SystemAddress>(packet.systemAddress);
    // The newcomer goes to the players only: a handset connected but not yet logged in gets the
    // whole list, newcomer included, after its own login.
    for (const auto& other : m_vPlayer) {
        if (other->m_pAddress) {
            SendPlayerList(*other->m_pAddress, {{player->m_uid, player->m_strName}}, false);
        }
    }
    // Added only after the loop above, so the newcomer is not sent its own entry twice. With A and
    // B seated, C's login sends C to A and B, then A, B and C to C.
    AddPlayer(std::move(player));
    SendPlayerList(packet.systemAddress, Entries(), false);
    ShowPlayersOnScreen();
    UpdatePingResponse();
}

void CDiceServer::OnPlayerLeft(const plat::peer::Packet& packet) {
    CDataPlayer* player = SenderOf(packet);
    if (player == nullptr) {
        return;
    }
    SendBitStream(GameMessages::PlayerLeave(player->m_uid), packet.systemAddress, true);
    // Noted before the pointers change, because ReseatDiceRound needs to know whether the turn or
    // the bid was lost.
    const bool heldTheRound = m_pBidLast == player || m_pTurnCurr == player;
    if (m_pBidLast == player) {
        m_pBidLast = nullptr;
    }
    if (m_pTurnCurr == player) {
        // The next player has to be looked up while the leaver is still in the list. Getting the
        // same player back means nobody else is left, so there is no turn.
        CDataPlayer* next = NextPlayer(player);
        m_pTurnCurr = next != player ? next : nullptr;
    }
    RemovePlayer(player);
    ShowPlayersOnScreen();
    UpdatePingResponse();
    ReseatDiceRound(heldTheRound);
    if (m_bRoomOpen == 0) {
        if (CAppDice* app = CAppDice::GetApp()) {
            app->ShowMessage(&CAppDice::CallbackDisconnect, "Disconnected",
                             "Someone is disconnected, please host a new game.");
        }
    }
}

void CDiceServer::ShowPlayersOnScreen() {
    CAppDice* app = CAppDice::GetApp();
    if (app != nullptr && app->m_pUIRoomHost != nullptr) {
        app->m_pUIRoomHost->SetPlayers(m_vPlayer);
    }
}

void CDiceServer::UpdatePingResponse() {
    const CAppDice* app = CAppDice::GetApp();
    std::string text = app != nullptr ? app->GetHostPingPong() : std::string();
    // The third character carries the number of players and the fourth becomes a dot once the room
    // is closed: three players in a running game give "3." there. The number is a single
    // character, so it reads as a digit only up to nine; a shorter text is sent unchanged.
    if (text.size() >= 4) {
        text[2] = static_cast<char>('0' + m_vPlayer.size());
        if (m_bRoomOpen == 0) {
            text[3] = '.';
        }
    }
    if (m_pPeer) {
        m_pPeer->SetOfflinePingResponse(text);
    }
}

void CDiceServer::SendPlayerList(const plat::peer::SystemAddress& address,
                                 const std::vector<GameMessages::PlayerEntry>& list, bool broadcast) {
    SendBitStream(GameMessages::PlayerList(list), address, broadcast);
}

void CDiceServer::NewDiceRound() {
    // Goes first so that a pending result reaches the handsets before the new dice, and because it
    // hands the opening turn to the loser.
    FinishDiceChallenge();
    m_bDiceShown = false;
    // The room closes before the ping text is rebuilt, so the advertisement already shows it
    // closed.
    m_bRoomOpen = 0;
    UpdatePingResponse();
    std::vector<GameMessages::DiceEntry> round;
    for (const auto& player : m_vPlayer) {
        player->RollDice();
        round.push_back({player->m_uid, player->m_dice});
    }
    SendBitStream(GameMessages::DiceRound(round), plat::peer::UNASSIGNED_SYSTEM_ADDRESS, true);
    // In the first round, or when the loser has left, the first player in the list opens. With no
    // players the turn stays null and SendDiceTurn sends nothing.
    if (m_pTurnCurr == nullptr && !m_vPlayer.empty()) {
        m_pTurnCurr = m_vPlayer.front().get();
    }
    m_pBidLast = nullptr;
    // Face 0 with quantity 0 stands for no bid yet; it cannot be mistaken for a real one, since
    // RecePlayDiceBid refuses quantity 0.
    SendDiceTurn(0, 0);
    if (CAppDice* app = CAppDice::GetApp()) {
        ++app->m_nRound;
    }
    if (CUIDiceHost* table = DiceTable()) {
        table->Refresh(true, false);
        table->ShowBid(nullptr, IndexOf(m_pTurnCurr));
        table->Update(1.0);
    }
}

void CDiceServer::ReseatDiceRound(bool turnOrBidLeft) {
    const CAppDice* app = CAppDice::GetApp();
    if (m_bRoomOpen != 0 || app == nullptr || std::strncmp(app->m_gameCode, "LD", 2) != 0) {
        return;
    }
    // After a challenge the dice are shown and nobody has the turn, so a player leaving then
    // redraws the table without announcing a turn.
    const bool bidding = !m_bDiceShown && m_pTurnCurr != nullptr;
    if (CUIDiceHost* table = DiceTable()) {
        table->Refresh(true, m_bDiceShown);
        if (bidding) {
            table->ShowBid(m_pBidLast, IndexOf(m_pTurnCurr));
        }
    }
    // The turn is sent again only if the leaver held it or had made the last bid. If A bid and B
    // leaves on B's turn, the next player gets the turn with A's bid; if A leaves instead, the
    // turn goes out with 0 and 0.
    if (bidding && turnOrBidLeft) {
        SendDiceTurn(m_pBidLast != nullptr ? m_pBidLast->m_bidPoint : 0,
                     m_pBidLast != nullptr ? m_pBidLast->m_bidNum : 0);
    }
}

void CDiceServer::SendDiceTurn(uint8_t face, uint8_t quantity) {
    if (m_pTurnCurr == nullptr) {
        return;
    }
    SendBitStream(GameMessages::DiceTurnMessage({m_pTurnCurr->m_uid, face, quantity}),
                  plat::peer::UNASSIGNED_SYSTEM_ADDRESS, true);
}

void CDiceServer::RecePlayDiceBid(const plat::peer::Packet& packet) {
    plat::peer::BitStream fields = GameMessages::Fields(packet);
    uint8_t face = 0;
    uint8_t quantity = 0;
    if (!fields.IgnoreBytes(1) || !GameMessages::ReadDiceBid(fields, face, quantity)) {
        return;
    }
    CDataPlayer* bidder = SenderOf(packet);
    // Only the player whose turn it is may bid, so a late or repeated message changes nothing.
    if (bidder == nullptr || bidder != m_pTurnCurr || quantity == 0) {
        return;
    }
    bidder->m_bidPoint = face;
    bidder->m_bidNum = quantity;
    m_pBidLast = bidder;
    m_pTurnCurr = NextPlayer(bidder);
    if (CUIDiceHost* table = DiceTable()) {
        table->ShowBid(bidder, IndexOf(m_pTurnCurr));
    }
    SendDiceTurn(face, quantity);
}

void CDiceServer::RecePlayDiceChallenge(const plat::peer::Packet& packet) {
    CDataPlayer* challenger = SenderOf(packet);
    // There has to be a bid to doubt, and only the player in turn may doubt it. The turn is
    // cleared below, so a second challenge in the same round ends here.
    if (challenger == nullptr || challenger != m_pTurnCurr || m_pBidLast == nullptr) {
        return;
    }
    CDataPlayer* bidder = m_pBidLast;
    // The host table decides, showing the count and the winner's seat.
    CUIDiceHost* table = DiceTable();
    const bool challengerWins = table != nullptr
                                    ? table->ShowChallenge(bidder, challenger)
                                    : DecideChallenge(m_vPlayer, bidder->m_bidPoint, bidder->m_bidNum).challengerWins;
    CDataPlayer* winner = challengerWins ? challenger : bidder;
    CDataPlayer* loser = challengerWins ? bidder : challenger;
    ++winner->m_nWin;
    ++loser->m_nLose;
    m_bDiceShown = true;
    if (table != nullptr) {
        table->Refresh(false, true);
    }
    // When the hosting handset's own player made the bid, the sound is played here directly;
    // another bidder's handset gets a message instead.
    if (IsOwnPlayer(bidder)) {
        CMsound::PlayUID(Hollo3D::MakeUID("liar"), false);
    } else {
        SendDiceLiar();
    }
    Log("--- Waiting [You Liar]");
    // With no turn, bids and challenges are refused until the next round starts.
    m_pTurnCurr = nullptr;
    // Uids are kept, not pointers, because either player may leave and be removed during the wait.
    m_liarWait = LiarWait{plat::Clock::now() + kLiarWaitMs / 1000.0, winner->m_uid, loser->m_uid};
}

void CDiceServer::FinishDiceChallenge() {
    // Without a pending wait nothing changes, so NewDiceRound can call this again after Update has
    // done so and the loser keeps the turn.
    if (!m_liarWait) {
        return;
    }
    const LiarWait wait = *m_liarWait;
    m_liarWait.reset();
    SendDiceResult(wait.winner, wait.loser);
    ShowPlayersOnScreen();
    // A loser who left meanwhile leaves the next round to the first player.
    m_pTurnCurr = FindPlayer(wait.loser, nullptr);
}

void CDiceServer::Update() {
    // A nanosecond's slack, so that frames of a manual clock that add up to the wait reach it.
    if (m_liarWait && plat::Clock::now() + 1e-9 >= m_liarWait->due) {
        // Read before FinishDiceChallenge clears the wait and the flag with it. If nobody asked,
        // the dice stay shown until a request for the next round arrives.
        const bool nextRound = m_liarWait->nextRoundAsked;
        FinishDiceChallenge();
        if (nextRound) {
            NewDiceRound();
        }
    }
    CMnetRak::Update();
}

void CDiceServer::SendDiceLiar() {
    // Goes to the bidder alone, and to nobody if that player's record has no address.
    if (m_pBidLast != nullptr && m_pBidLast->m_pAddress) {
        SendBitStream(GameMessages::LiarDice(GameMessages::DICE_CHALLENGE), *m_pBidLast->m_pAddress, false);
    }
}

void CDiceServer::SendDiceResult(uint32_t winner, uint32_t loser) {
    SendBitStream(GameMessages::DiceResult(winner, loser), plat::peer::UNASSIGNED_SYSTEM_ADDRESS, true);
}

CUIDiceHost* CDiceServer::DiceTable() {
    CAppDice* app = CAppDice::GetApp();
    return app != nullptr ? app->GetDiceHost() : nullptr;
}
