#pragma once
// The host of a game: one peer for up to six players, the authoritative player list and the
// room's state. Made once by the application and kept: going back to the lobby only stops its
// peer, and the next game starts the same object again.

#include "game/CGroupPlayer.h"
#include "game/CMnetRak.h"

#include <cstdint>

class CDataPlayer;

class CDiceServer : public CMnetRak, public CGroupPlayer {
public:
    static constexpr int kShoeSize = 208;

    CDiceServer() = default;
    ~CDiceServer() override { ClearPlayers(); }

    void OnClose() override {}

    CDataPlayer* m_pBidLast = nullptr;   // the player whose bid stands
    CDataPlayer* m_pTurnCurr = nullptr;  // the player whose turn it is
    uint8_t m_bRoomOpen = 1;             // the waiting room takes logins
    int32_t m_nCardNext = 0;             // next shoe position
    uint8_t m_shoe[kShoeSize] = {};
};
