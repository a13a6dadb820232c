#pragma once
// The turning sign of a player that waits for its receiver: twelve spokes, the bright one moving
// on every kStep seconds while the sign is in a window. It stops turning, and costs nothing, once
// it has left the window.

#include "platform/ui/View.h"

#include <memory>

namespace plat {
class Timer;
}

class MediaPlayerWaitSign : public plat::ui::View {
public:
    static constexpr double kSide = 37;
    static constexpr double kStep = 1.0 / 12;

    MediaPlayerWaitSign();
    ~MediaPlayerWaitSign() override;

    // Starts the turning; call once the sign is in a window.
    void startTurning();
    int phase() const { return m_phase; }

    void drawRect(plat::GraphicsContext& context, const plat::Rect& rect) override;
    bool drawsContent() const override { return true; }

private:
    void turn();

    std::shared_ptr<plat::Timer> m_timer;
    int m_phase = 0;
};
