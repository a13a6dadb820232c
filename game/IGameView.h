#pragma once
// What the game asks of the view that presents it: hold or release the TV receiver, go away,
// send one table frame to the TV as an opaque picture, top row first, and say when the TV can take
// the next one. The view is not owned by the game.

#include <functional>

namespace plat {
class Image;
}

class IGameView {
public:
    virtual ~IGameView() = default;

    virtual void OccupyTV(bool occupy) = 0;
    virtual void DismissGameView() = 0;
    virtual void SendImage(const plat::Image& frame) = 0;
    // Runs `ready` once, on any thread, when a frame sent now would not replace one the TV has not
    // taken yet.
    virtual void WhenReadyForFrame(std::function<void()> ready) = 0;
};
