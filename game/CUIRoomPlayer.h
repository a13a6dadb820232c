#pragma once
// The base of both waiting rooms: six player rows ("0usr" .. "5usr", "---" where no player is),
// the version text, and the start button ("play") enabled once enough players have joined.

#include "game/CUIBase.h"

#include <memory>
#include <vector>

class CDataPlayer;

class CUIRoomPlayer : public CUIBase {
public:
    static constexpr int kRows = 6;

    explicit CUIRoomPlayer(const char* layoutFile);

    void SetPlayers(const std::vector<std::unique_ptr<CDataPlayer>>& players);

    int32_t m_nMinPlayers = 1;

protected:
    // The rows: 400 x 52 one under another, or in two columns of three.
    void AddPlayerRows(int width, bool twoColumns);
};
