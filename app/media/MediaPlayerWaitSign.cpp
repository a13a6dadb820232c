/*
 * Draws a ring of rounded bars and turns it by moving a phase rather than rotating the view. A
 * repeating timer set by startTurning runs turn, which steps the phase from 0 to 11 and round
 * again and asks for a redraw. drawRect then works out each bar's opacity from the phase.
 */
#include "app/media/MediaPlayerWaitSign.h"

#include "platform/core/Timer.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

#include <cmath>

namespace {

constexpr int kSpokes = 12;

}  // namespace

MediaPlayerWaitSign::MediaPlayerWaitSign() : View(plat::Rect(0, 0, kSide, kSide)) {
    setBackgroundColor(plat::Color::clearColor());
    setUserInteractionEnabled(false);
}

MediaPlayerWaitSign::~MediaPlayerWaitSign() {
    if (m_timer) {
        m_timer->invalidate();
    }
}

void MediaPlayerWaitSign::startTurning() {
    // A second call while turning must not add a timer, or the phase would move twice as fast.
    if (m_timer) {
        return;
    }
    auto weak = std::weak_ptr(std::static_pointer_cast<MediaPlayerWaitSign>(shared_from_this()));
    m_timer = plat::Timer::scheduledTimer(kStep, true, [weak](plat::Timer& timer) {
        auto sign = weak.lock();
        if (!sign || !sign->window()) {
            timer.invalidate();
            if (sign) {
                // Cleared so that startTurning can set a new timer later.
                sign->m_timer.reset();
            }
            return;
        }
        sign->turn();
    });
}

void MediaPlayerWaitSign::turn() {
    m_phase = (m_phase + 1) % kSpokes;
    setNeedsDisplay();
}

void MediaPlayerWaitSign::drawRect(plat::GraphicsContext& context, const plat::Rect&) {
    const auto b = bounds();
    const double radius = std::min(b.width(), b.height()) / 2;
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // The bright spoke is the phase; those behind it fade.
        const int behind = (m_phase - spoke + kSpokes) % kSpokes;
        context.saveGState();
        context.translateCTM(b.midX(), b.midY());
        context.rotateCTM(2 * M_PI * spoke / kSpokes);
        // At phase 3, spoke 3 is opaque, spoke 2 has 0.93, and spoke 4, 11 behind, has 0.23.
        context.setFillColor(plat::Color{1, 1, 1, 1.0 - 0.07 * behind});
        context.fillPath(plat::BezierPath::bezierPathWithRoundedRect(
            plat::Rect(-radius * 0.12, -radius, radius * 0.24, radius * 0.5), radius * 0.12));
        context.restoreGState();
    }
}
