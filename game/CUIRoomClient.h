#pragma once
// The waiting room of a handset that joined a host: the host's game and player count, the
// players, and "buG1" to leave. It keeps pinging the network so the host's line stays current.

#include "game/CUIRoomPlayer.h"

class CUIRoomClient : public CUIRoomPlayer {
public:
    CUIRoomClient();

    // The host's advertisement, or null for "Scanning".
    void ShowHost(const char* advertisement);

    void Update(double dt) override;
    void DoCommand(Hollo3D::CWidget* widget) override;
    void OnClose() override;

private:
    double m_fPingTimer = 0.0;
};
