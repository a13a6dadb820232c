#pragma once
// Every handset's link to a game host, the hosting handset included: one peer with a single
// connection, the host it last heard of and the mirrored player list. Made once by the
// application and kept. Messages that do not fit the mirrored list (a turn or a round naming
// players it does not hold, a face past 5, a card past 51) are ignored whole.

#include "game/CGroupPlayer.h"
#include "game/CMnetRak.h"
#include "platform/peer/SystemAddress.h"

#include <cstdint>
#include <string>

class CDataPlayer;
class CUIJackClient;

class CDiceClient : public CMnetRak, public CGroupPlayer {
public:
    static constexpr unsigned short kHostPort = 55015;
    static constexpr unsigned kConnectAttempts = 12;
    static constexpr unsigned kConnectIntervalMs = 500;

    CDiceClient() : m_addrHost("127.0.0.1", kHostPort) {}
    ~CDiceClient() override { ClearPlayers(); }

    plat::peer::PluginReceiveResult OnReceive(plat::peer::Packet* packet) override;
    void OnClose() override {}

    // Joining empties the list and starts connecting to m_addrHost with the advertised game's
    // name and the version text as the password; false when no attempt started (also for a host
    // text too short to hold a game name). Leaving closes the connection, and its end then shows
    // no message; always true.
    bool Connect(bool join);
    // While the connection to m_addrHost is being made or is up.
    bool IsConnected() const;

    void SendLogin(const plat::peer::SystemAddress& address, const std::string& name, const char* password);
    void SendDiceBid(uint8_t face, uint8_t quantity);
    void SendDiceChallenge();
    void SendDiceNext();
    void SendJackBet(uint32_t bet);
    void SendJackCode(uint8_t code);

    void OnPong(const plat::peer::Packet& packet);
    void OnPlayerList(const plat::peer::Packet& packet);
    void OnPlayerLeave(const plat::peer::Packet& packet);
    void RecePlayDice(const plat::peer::Packet& packet);
    void RecePlayJack(const plat::peer::Packet& packet);

    // Empties the list and forgets the records it pointed at.
    void ClearAll();

    plat::peer::SystemAddress m_addrHost;  // the host to connect to
    std::string m_strHost = "Host n/a";    // that host's advertisement
    CDataPlayer* m_pPlayerMe = nullptr;    // this handset's own player, after the first list
    CDataPlayer* m_pTurnYour = nullptr;    // the player named by the last turn
    uint32_t m_nTurnCount = 0;
    uint8_t m_nState = 2;  // 2 out of a game, 0 after a join request
    uint8_t m_cardDealer[2] = {};

private:
    // The application's Black Jack player screen, or null.
    static CUIJackClient* JackScreen();
    // The client waiting room and the lobby show the host (null: none).
    static void ShowHostOnScreens(const char* advertisement);
    // The client waiting room shows the list.
    void ShowPlayersOnScreen();
    void Send(const plat::peer::BitStream& stream);
    void Forget(const CDataPlayer* player);
};
