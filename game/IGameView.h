#pragma once
// What the game asks of the view that presents it: hold or release the TV receiver, go away, and
// send one table frame to the TV as an opaque picture, top row first. The view is not owned by
// the game.

namespace plat {
class Image;
}

class IGameView {
public:
    virtual ~IGameView() = default;

    virtual void OccupyTV(bool occupy) = 0;
    virtual void DismissGameView() = 0;
    virtual void SendImage(const plat::Image& frame) = 0;
};
