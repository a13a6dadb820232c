#pragma once
// The host's waiting room: the game's name, how many players it needs, the players who joined,
// "play" to start and "exit" to abandon the game.

#include "game/CUIRoomPlayer.h"

class CUIRoomHost : public CUIRoomPlayer {
public:
    CUIRoomHost();

    // Title, minimum and hint from the application's game code; another code keeps the minimum.
    void SetupHost();

    void DoCommand(Hollo3D::CWidget* widget) override;
    void OnClose() override;
};
