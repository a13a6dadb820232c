#pragma once
// Every handset's link to a game host, the hosting handset included: one peer with a single
// connection, the host it last heard of and the mirrored player list. Made once by the
// application and kept.

#include "game/CGroupPlayer.h"
#include "game/CMnetRak.h"
#include "platform/peer/SystemAddress.h"

#include <cstdint>
#include <string>

class CDataPlayer;

class CDiceClient : public CMnetRak, public CGroupPlayer {
public:
    static constexpr unsigned short kHostPort = 55015;

    CDiceClient() : m_addrHost("127.0.0.1", kHostPort) {}
    ~CDiceClient() override { ClearPlayers(); }

    void OnClose() override {}

    plat::peer::SystemAddress m_addrHost;  // the host to connect to
    std::string m_strHost = "Host n/a";    // that host's advertisement
    CDataPlayer* m_pPlayerMe = nullptr;    // this handset's own player, after the first list
    CDataPlayer* m_pTurnYour = nullptr;    // the player named by the last turn
    uint32_t m_nTurnCount = 0;
    uint8_t m_nState = 2;  // 2 out of a game, 0 after a join request
    uint8_t m_cardDealer[2] = {};
};
