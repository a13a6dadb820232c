#pragma once
// What the game asks of the view that presents it: hold or release the TV receiver, go away, and
// send one table frame to the TV. The frame is RGBA, 8 bits a channel, top row first; the fourth
// byte is not alpha. The view is not owned by the game.

#include <cstdint>

class TextureDescription;

class IGameView {
public:
    virtual ~IGameView() = default;

    virtual void OccupyTV(bool occupy) = 0;
    virtual void DismissGameView() = 0;
    virtual void SendImage(const TextureDescription& frame) = 0;
};
