#pragma once
// A handset's own standing when the host ends a Black Jack game: rank, money and gain. Only the
// hosting handset offers "exit", which leaves the host and goes back to the lobby.

#include "game/CUIBase.h"

#include <cstdint>

class CUIJackResultClient : public CUIBase {
public:
    CUIJackResultClient();

    // Rank counted from 1; "exit" shown only while this handset hosts.
    void ShowRank(int rank, int32_t money, int32_t gain);

    void DoCommand(Hollo3D::CWidget* widget) override;
    void OnClose() override;
};
