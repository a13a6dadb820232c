/*
 * Turns raw touches into single, double and two-finger taps for the delegate. Each touch-down
 * raises m_generation, and a single tap is reported only if that number is unchanged when its
 * delay runs out, so a second tap cancels the first. The two flags describe the current touch
 * sequence and return to their defaults once all fingers have lifted or the touches are cancelled.
 */
#include "platform/ui/TapDetectingImageView.h"

#include "platform/core/DispatchQueue.h"
#include "platform/ui/Create.h"

#include <algorithm>

namespace plat::ui {

std::shared_ptr<TapDetectingImageView> TapDetectingImageView::create(std::shared_ptr<const Image> image) {
    return ui::create<TapDetectingImageView>(std::move(image));
}

void TapDetectingImageView::init() {
    ImageView::init();
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(true);
}

void TapDetectingImageView::touchesBegan(const Touches&, const Event& event) {
    ++m_generation;  // a finger coming down again ends the wait for a single tap
    if (event.allTouches.size() > 1) {
        m_multipleTouches = true;
    }
    if (event.allTouches.size() > 2) {
        m_twoFingerTapIsPossible = false;
    }
}

// Movement of any length rules out a two-finger tap until the sequence ends; for one finger the
// touch's own tapCount decides.
void TapDetectingImageView::touchesMoved(const Touches&, const Event&) {
    m_twoFingerTapIsPossible = false;
}

void TapDetectingImageView::touchesEnded(const Touches& touches, const Event& event) {
    const bool allLifted = std::all_of(event.allTouches.begin(), event.allTouches.end(), [](const auto& touch) {
        return touch->phase() == TouchPhase::Ended || touch->phase() == TouchPhase::Cancelled;
    });
    if (!m_multipleTouches && !touches.empty()) {
        const auto& touch = touches.front();
        Point point = touch->locationInView(this);
        if (touch->tapCount() == 1) {
            unsigned generation = m_generation;
            // The block holds the view weakly, so a view destroyed during the delay is not kept
            // alive and reports no tap.
            DispatchQueue::main().after(kSingleTapDelay, [weak = weak_from_this(), point, generation] {
                if (auto self = std::static_pointer_cast<TapDetectingImageView>(weak.lock())) {
                    self->handleSingleTap(point, generation);
                }
            });
        } else if (touch->tapCount() == 2) {
            if (auto d = delegate()) {
                d->tapDetectingImageViewGotDoubleTapAtPoint(*this, point);
            }
        }
    } else if (m_multipleTouches && m_twoFingerTapIsPossible && allLifted && event.allTouches.size() == 2) {
        // Fingers at (10, 20) and (30, 40) report (20, 30).
        Point a = event.allTouches[0]->locationInView(this);
        Point b = event.allTouches[1]->locationInView(this);
        if (auto d = delegate()) {
            d->tapDetectingImageViewGotTwoFingerTapAtPoint(*this, {(a.x + b.x) / 2, (a.y + b.y) / 2});
        }
    }
    // While a finger stays down the flags are kept, so the last finger of a multi-touch gesture is
    // not taken for a single tap.
    if (allLifted) {
        endSequence();
    }
}

void TapDetectingImageView::touchesCancelled(const Touches&, const Event&) {
    endSequence();
}

void TapDetectingImageView::endSequence() {
    m_multipleTouches = false;
    m_twoFingerTapIsPossible = true;
}

void TapDetectingImageView::handleSingleTap(Point point, unsigned generation) {
    if (generation != m_generation) {
        return;
    }
    if (auto d = delegate()) {
        d->tapDetectingImageViewGotSingleTapAtPoint(*this, point);
    }
}

}  // namespace plat::ui
