/*
 * Runs a handset's side of a game: it joins a host, keeps a copy of the host's players and passes
 * the host's messages on to the screens. A pong supplies the host's text and address, Connect uses
 * both, the accepted connection is answered with a login, and the player list that follows tells
 * the handset which record is its own. From then on OnReceive hands the game messages to
 * RecePlayDice or RecePlayJack, which read the fields, update the shared state (own player, turn,
 * dealer's cards) and only then call the application or a screen. Moves go the other way through
 * Send, to the same host address.
 */
#include "game/CDiceClient.h"

#include "game/CAppDice.h"
#include "game/CDataPlayer.h"
#include "game/CDiceController.h"
#include "game/CMsound.h"
#include "game/CUIDiceBid.h"
#include "game/CUIJackClient.h"
#include "game/CUILobby.h"
#include "game/CUIRoomClient.h"
#include "game/GameMessages.h"
#include "game3d/core/IResourceManager.h"
#include "game3d/io/CIObasic.h"
#include "platform/foundation/Log.h"
#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/Packet.h"

#include <cstdio>

plat::peer::PluginReceiveResult CDiceClient::OnReceive(plat::peer::Packet* packet) {
    // The base class gets every packet, including those the next check drops.
    CMnetRak::OnReceive(packet);
    // A packet that does not fit its message reaches no handler, so the cases below run only on
    // packets that passed this check.
    if (!GameMessages::Fits(*packet)) {
        return plat::peer::RR_CONTINUE_PROCESSING;
    }
    CAppDice* app = CAppDice::GetApp();
    switch (packet->identifier()) {
        case plat::peer::ID_UNCONNECTED_PING:
            Log("ID_UNCONNECTED_PING\n");
            break;
        case plat::peer::ID_UNCONNECTED_PING_OPEN_CONNECTIONS:
            Log("ID_UNCONNECTED_PING_OPEN_CONNECTIONS\n");
            break;
        case plat::peer::ID_CONNECTION_REQUEST_ACCEPTED:
            // The login goes to the address that accepted the connection. Without an application
            // the name is sent empty.
            SendLogin(packet->systemAddress, app != nullptr ? app->m_strPlayerName : std::string(), m_szPassword);
            break;
        case plat::peer::ID_CONNECTION_ATTEMPT_FAILED:
            Log("ID_CONNECTION_ATTEMPT_FAILED\n");
            if (app != nullptr) {
                app->ShowMessage(&CAppDice::CallbackDisconnect, "Connect Fail",
                                 "Unable to connect to Game host. Please try again.");
            }
            break;
        case plat::peer::ID_DISCONNECTION_NOTIFICATION:
        case plat::peer::ID_CONNECTION_LOST:
            if (Hollo3D::CAppEngine::m_pController != nullptr) {
                Hollo3D::CAppEngine::m_pController->SetIdleTimer(true);
            }
            // The box is only for a loss the player did not cause: state 2 marks a leave through
            // Connect(false), and a hosting handset's own client ends together with its host.
            if (app != nullptr && m_nState != 2 && app->m_bHosting == 0) {
                app->ShowMessage(&CAppDice::CallbackDisconnect, "Disconnected",
                                 "Game host is disconnected, please join a new game.");
            }
            break;
        case plat::peer::ID_NO_FREE_INCOMING_CONNECTIONS:
            // Turned away by a full room: back to the lobby, with the reason over it.
            if (app != nullptr) {
                app->GoLobby();
                app->ShowMessage(nullptr, "Connect Fail", "The game is full, please join another game.");
            }
            ShowHostOnScreens(nullptr);
            break;
        case plat::peer::ID_INVALID_PASSWORD:
            // The password holds the game's version (see Connect), so a host running another
            // version refuses it.
            if (app != nullptr) {
                app->ShowMessage(nullptr, "Connect Fail", "Game version is incorrect, please update your app.");
            }
            ShowHostOnScreens(nullptr);
            break;
        case plat::peer::ID_UNCONNECTED_PONG:
            OnPong(*packet);
            break;
        case MNET_LOGIN_REPLY: {
            plat::peer::BitStream fields = GameMessages::Fields(*packet);
            // Stays 0 when the reply cannot be read, which then logs as an error. The reply is
            // only logged; the handset's own record comes with the player list.
            uint8_t result = 0;
            GameMessages::ReadLoginReply(fields, result);
            plat::logDebugf("server reply: %s", result == 1 ? "LOGIN_REPLY_OK" : "Login error");
            break;
        }
        case MNET_PLAYER_LIST:
            OnPlayerList(*packet);
            break;
        case MNET_PLAYER_LEAVE:
            OnPlayerLeave(*packet);
            break;
        case MNET_PLAYGAME_LIAR_DICE:
            RecePlayDice(*packet);
            break;
        case MNET_PLAYGAME_BLACK_JACK:
            RecePlayJack(*packet);
            break;
        default:
            break;
    }
    return plat::peer::RR_CONTINUE_PROCESSING;
}

// Both pointers refer to records in the player list, so they are dropped before the list is
// emptied. The host's text and address are left alone, because Connect(true) needs them right
// after this call.
void CDiceClient::ClearAll() {
    m_pPlayerMe = nullptr;
    m_pTurnYour = nullptr;
    ClearPlayers();
}

// Drops the references to one record, compared by address. Call it while the record still exists,
// before it is removed from the list.
void CDiceClient::Forget(const CDataPlayer* player) {
    if (m_pPlayerMe == player) {
        m_pPlayerMe = nullptr;
    }
    if (m_pTurnYour == player) {
        m_pTurnYour = nullptr;
    }
}

// Joins the host last heard from, or leaves it. Either way the known players go first. True for a
// join means only that the attempt has started; its outcome arrives later in OnReceive as an
// accepted, failed, full or wrong password packet.
bool CDiceClient::Connect(bool join) {
    ClearAll();
    if (!join) {
        // Set before the connection is closed, so that a loss reported afterwards is recognised as
        // wanted and opens no box.
        m_nState = 2;
        if (IsConnected()) {
            m_pPeer->CloseConnection(m_addrHost, true);
        }
        return true;
    }
    // The advertisement starts with four characters before the name, as in "LDx6Liar's Dice", so
    // fewer than five leave no game name to build the password from. This also stops a join before
    // any pong has come in.
    if (m_strHost.size() < 5 || !m_pPeer) {
        return false;
    }
    // Must match what the host set as its password: the game's name directly followed by the
    // version text.
    const std::string password = GameMessages::GameName(m_strHost) + CAppDice::GetVersion();
    const plat::peer::ConnectionAttemptResult result = m_pPeer->Connect(
        m_addrHost.ToString(false), m_addrHost.GetPort(), password, kConnectAttempts, kConnectIntervalMs);
    const bool started = result == plat::peer::CONNECTION_ATTEMPT_STARTED;
    if (Hollo3D::CAppEngine::m_pResource != nullptr) {
        Hollo3D::CAppEngine::m_pResource->Log("Connect %s: %s [%s] ", m_addrHost.ToString(true, '|').c_str(),
                                              password.c_str(), started ? "Success" : "Fail");
    }
    // Ends the leaving state of an earlier Connect(false), so a loss of this connection is
    // announced again.
    m_nState = 0;
    return started;
}

// An attempt still under way counts as connected. Connect(false) can therefore cancel a pending
// join, and OnPong does not change the address in the middle of one.
bool CDiceClient::IsConnected() const {
    if (!m_pPeer) {
        return false;
    }
    const plat::peer::ConnectionState state = m_pPeer->GetConnectionState(m_addrHost);
    return state == plat::peer::IS_CONNECTING || state == plat::peer::IS_CONNECTED;
}

void CDiceClient::Send(const plat::peer::BitStream& stream) {
    SendBitStream(stream, m_addrHost, false);
}

void CDiceClient::SendLogin(const plat::peer::SystemAddress& address, const std::string& name, const char* password) {
    // With no own record, the next player list picks one again: OnPlayerList takes its last entry.
    m_pPlayerMe = nullptr;
    SendBitStream(GameMessages::Login(name, password), address, false);
}

// Nothing changes locally when a bid is sent. The records and the bid screen change when a
// DICE_TURN message arrives.
void CDiceClient::SendDiceBid(uint8_t face, uint8_t quantity) {
    Send(GameMessages::DiceBid(face, quantity));
}

void CDiceClient::SendDiceChallenge() {
    Send(GameMessages::LiarDice(GameMessages::DICE_CHALLENGE));
}

void CDiceClient::SendDiceNext() {
    Send(GameMessages::LiarDice(GameMessages::DICE_NEXT));
}

void CDiceClient::SendJackBet(uint32_t bet) {
    Send(GameMessages::JackBet(bet));
}

// The cast checks nothing, so the code must already be a BlackJackCode value.
void CDiceClient::SendJackCode(uint8_t code) {
    Send(GameMessages::BlackJack(static_cast<GameMessages::BlackJackCode>(code)));
}

// Keeps what a later Connect(true) works with: the advertisement gives the password, the packet's
// sender the address.
void CDiceClient::OnPong(const plat::peer::Packet& packet) {
    plat::peer::BitStream fields = GameMessages::Fields(packet);
    uint32_t stamp = 0;
    GameMessages::ReadPong(fields, stamp, m_strHost);
    // A join under way or held keeps its host's address: the hosting handset's own client hears
    // its host again on the LAN address, and another host may answer meanwhile.
    if (!IsConnected()) {
        m_addrHost = packet.systemAddress;
    }
    plat::logDebugf("ts(%d), server[%s]", static_cast<int>(stamp), m_strHost.c_str());
    ShowHostOnScreens(m_strHost.c_str());
}

// Adds a record for each entry received; the records already held are not cleared here. A list
// that cannot be read changes nothing.
void CDiceClient::OnPlayerList(const plat::peer::Packet& packet) {
    plat::peer::BitStream fields = GameMessages::Fields(packet);
    std::vector<GameMessages::PlayerEntry> entries;
    if (!GameMessages::ReadPlayerList(fields, entries)) {
        return;
    }
    CDataPlayer* last = nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        auto player = std::make_unique<CDataPlayer>(entries[i].name);
        // Replaces the uid the constructor drew from the local counter. Leave, round and turn
        // messages name players by the host's uid, and FindPlayer would miss a record that kept
        // its local one.
        player->m_uid = entries[i].uid;
        last = AddPlayer(std::move(player));
        Log("AddPlayer#%d: %s(%d)", static_cast<int>(i), last->m_strName.c_str(), static_cast<int>(last->m_uid));
    }
    // The first list after a login ends with the player who just logged in. Joining as the third
    // player gives two others and then this handset, so the last entry is its own. Later lists
    // find the pointer set and leave it, and an empty list leaves it null.
    if (m_pPlayerMe == nullptr) {
        m_pPlayerMe = last;
    }
    ShowPlayersOnScreen();
}

void CDiceClient::OnPlayerLeave(const plat::peer::Packet& packet) {
    plat::peer::BitStream fields = GameMessages::Fields(packet);
    uint32_t uid = 0;
    if (!GameMessages::ReadPlayerLeave(fields, uid)) {
        return;
    }
    if (CDataPlayer* player = FindPlayer(uid, nullptr)) {
        // Forget comes first, since removing the record would leave the own player or turn pointer
        // referring to a record that is gone. A uid not in the list is ignored.
        Forget(player);
        RemovePlayer(player);
        ShowPlayersOnScreen();
    }
}

// Shows the advertisement on the waiting room and lobby screens, whichever exist. Null stands for
// no host, as after a refused join.
void CDiceClient::ShowHostOnScreens(const char* advertisement) {
    CAppDice* app = CAppDice::GetApp();
    if (app == nullptr) {
        return;
    }
    if (app->m_pUIRoomClient != nullptr) {
        app->m_pUIRoomClient->ShowHost(advertisement);
    }
    if (app->m_pUILobby != nullptr) {
        app->m_pUILobby->ShowFoundHost(advertisement);
    }
}

void CDiceClient::ShowPlayersOnScreen() {
    CAppDice* app = CAppDice::GetApp();
    if (app != nullptr && app->m_pUIRoomClient != nullptr) {
        app->m_pUIRoomClient->SetPlayers(m_vPlayer);
    }
}

// The first byte after the identifier is the message code, and the fields behind it depend on that
// code. A message whose fields cannot be read is dropped before it changes anything.
void CDiceClient::RecePlayDice(const plat::peer::Packet& packet) {
    plat::peer::BitStream fields = GameMessages::Fields(packet);
    uint8_t code = 0;
    if (!fields.Read(code)) {
        return;
    }
    switch (code) {
        case GameMessages::DICE_ROUND: {
            std::vector<GameMessages::DiceEntry> round;
            // A round counts only if it lists the same players in the same order as this handset.
            // With three records, a round of four entries is dropped whole.
            if (!GameMessages::ReadDiceRound(fields, round) || round.size() != m_vPlayer.size()) {
                return;
            }
            // All uids are compared before the first die is written, so a mismatch at the last
            // player cannot leave a mix of old and new dice.
            for (size_t i = 0; i < round.size(); ++i) {
                if (round[i].uid != m_vPlayer[i]->m_uid) {
                    return;
                }
            }
            for (size_t i = 0; i < round.size(); ++i) {
                m_vPlayer[i]->m_dice = round[i].dice;
            }
            // The turn is cleared before any screen is told, so nobody holds it when OnTurn(0) is
            // called below.
            m_pTurnYour = nullptr;
            m_nTurnCount = 0;
            if (m_pPlayerMe != nullptr) {
                m_pPlayerMe->m_bidPoint = 0;
                m_pPlayerMe->m_bidNum = 1;
            }
            if (CAppDice* app = CAppDice::GetApp()) {
                app->OnDiceRound();
                // Read after OnDiceRound, because opening the shake screen can make the player
                // screens on first use. Read earlier, the pointer could still be null in the first
                // round.
                if (CUIDiceBid* bid = app->m_pUIDiceBid) {
                    bid->ResetControls();
                    if (m_pPlayerMe != nullptr) {
                        bid->SetMyDice(m_pPlayerMe->m_dice);
                    }
                    bid->OnTurn(0);
                    bid->ResetQuantity();
                }
            }
            break;
        }
        case GameMessages::DICE_TURN: {
            GameMessages::DiceTurn turn;
            if (!GameMessages::ReadDiceTurn(fields, turn)) {
                return;
            }
            CDataPlayer* player = FindPlayer(turn.uid, nullptr);
            if (player == nullptr) {
                return;
            }
            // Turn and bid are stored before OnTurn, so the screen finds the new values. The bid
            // goes into the record of the player whose turn it now is.
            m_pTurnYour = player;
            player->m_bidPoint = turn.face;
            player->m_bidNum = turn.quantity;
            if (CAppDice* app = CAppDice::GetApp(); app != nullptr && app->m_pUIDiceBid != nullptr) {
                // Passes the number of turns before this one: 0 for the first turn of a round, 1
                // for the second.
                app->m_pUIDiceBid->OnTurn(m_nTurnCount);
            }
            ++m_nTurnCount;
            break;
        }
        // Only a sound; who won the challenge follows in DICE_RESULT.
        case GameMessages::DICE_CHALLENGE:
            CMsound::PlayUID(Hollo3D::MakeUID("liar"), false);
            break;
        case GameMessages::DICE_RESULT: {
            uint32_t winner = 0;
            uint32_t loser = 0;
            if (!GameMessages::ReadDiceResult(fields, winner, loser)) {
                return;
            }
            if (CAppDice* app = CAppDice::GetApp()) {
                const uint32_t own = m_pPlayerMe != nullptr ? m_pPlayerMe->m_uid : 0;
                // With winner 1000002 and loser 1000000, handset 1000002 shows 1, handset 1000000
                // shows 0 and handset 1000001 shows 2. The null checks keep the fallback uid 0
                // from matching a message that carries 0.
                app->ShowDiceResult(m_pPlayerMe != nullptr && own == winner  ? 1
                                    : m_pPlayerMe != nullptr && own == loser ? 0
                                                                             : 2);
            }
            break;
        }
        case GameMessages::DICE_ROOM:
            if (CAppDice* app = CAppDice::GetApp()) {
                app->GoRoomClient();
            }
            break;
        default:  // 4 and 7 carry nothing used
            break;
    }
}

// Null until the player screen is first made. Callers ask again for each message rather than keep
// the pointer.
CUIJackClient* CDiceClient::JackScreen() {
    CAppDice* app = CAppDice::GetApp();
    return app != nullptr ? app->m_pUIJackClient : nullptr;
}

void CDiceClient::RecePlayJack(const plat::peer::Packet& packet) {
    plat::peer::BitStream fields = GameMessages::Fields(packet);
    uint8_t code = 0;
    if (!fields.Read(code)) {
        return;
    }
    CAppDice* app = CAppDice::GetApp();
    switch (code) {
        case GameMessages::JACK_NEW_HAND:
            if (app != nullptr) {
                // A box left from the hand before is closed before the player screen opens for the
                // new one; its action does not run.
                app->CloseJackMessage();
                app->OnJackNewHand();
            }
            break;
        case GameMessages::JACK_YOUR_TURN:
            CMsound::PlayUID(Hollo3D::MakeUID("turn"), false);
            if (app != nullptr) {
                app->CloseJackMessage();
            }
            if (CUIJackClient* screen = JackScreen()) {
                screen->OnMyTurn();
            }
            break;
        case GameMessages::JACK_DEAL: {
            GameMessages::JackDeal deal;
            if (!GameMessages::ReadJackDeal(fields, deal)) {
                return;
            }
            // Both dealer cards are kept, even without a screen, because JACK_INSURANCE_CLOSED
            // settles the insurance from them.
            m_cardDealer[0] = deal.dealer[0];
            m_cardDealer[1] = deal.dealer[1];
            if (CUIJackClient* screen = JackScreen()) {
                screen->AddMyCard(static_cast<int8_t>(deal.mine[0]));
                screen->AddMyCard(static_cast<int8_t>(deal.mine[1]));
            }
            break;
        }
        case GameMessages::JACK_INSURANCE_OFFER:
            if (app != nullptr) {
                app->ShowJackMessage(&CAppDice::OnInsuranceAnswer, "Insurance?");
            }
            break;
        case GameMessages::JACK_INSURANCE_CLOSED:
            // A question left unanswered until now is over: the table took it as refused.
            if (app != nullptr) {
                // Naming the question closes only the insurance box; a box asking something else
                // stays open.
                app->CloseJackMessage(&CAppDice::OnInsuranceAnswer);
            }
            if (CUIJackClient* screen = JackScreen()) {
                // Only insurance that was taken is settled, and it pays when the dealer's first
                // two cards make 21: an ace with a king does, an ace with a nine makes 20 and does
                // not.
                if (screen->m_nInsurance == CUIJackPoker::kInsuranceTaken) {
                    const std::vector<int8_t> dealer = {static_cast<int8_t>(m_cardDealer[0]),
                                                        static_cast<int8_t>(m_cardDealer[1])};
                    screen->SettleInsurance(CUIJackPoker::HandTotal(dealer) == 21);
                }
                // Cleared after settling, so the same insurance cannot be settled a second time.
                screen->SetInsurance(CUIJackPoker::kInsuranceNone);
            }
            break;
        case GameMessages::JACK_CARD: {
            uint8_t card = 0;
            if (!GameMessages::ReadJackCard(fields, card)) {
                return;
            }
            if (CUIJackClient* screen = JackScreen()) {
                // The card joins the hand before OnMyTurn, which then works on the hand including
                // it.
                screen->AddMyCard(static_cast<int8_t>(card));
                screen->OnMyTurn();
            }
            break;
        }
        case GameMessages::JACK_DEALER_HAND: {
            uint8_t total = 0;
            bool blackjack = false;
            if (!GameMessages::ReadDealerHand(fields, total, blackjack)) {
                return;
            }
            if (app != nullptr) {
                app->CloseJackMessage();  // the hand is over: nothing more to wait for
            }
            if (CUIJackClient* screen = JackScreen()) {
                screen->SettleHand(total, blackjack);
            }
            break;
        }
        case GameMessages::JACK_RANK: {
            uint8_t rank = 0;
            if (!GameMessages::ReadJackRank(fields, rank)) {
                return;
            }
            const CUIJackClient* screen = JackScreen();
            // Read before ShowJackResult, which resets the player screen for a new game. Without a
            // screen the start money stands in, which makes the gain 0.
            const int32_t money = screen != nullptr ? screen->m_nMoney : CUIJackPoker::kStartMoney;
            if (app != nullptr) {
                app->CloseJackMessage();
                // The message counts ranks from 0 and the result screen from 1, so 0 is shown as
                // rank 1. The gain is negative when the player ends below the start money.
                app->ShowJackResult(rank + 1, money, money - CUIJackPoker::kStartMoney);
            }
            break;
        }
        default:  // the others carry nothing here
            break;
    }
}
