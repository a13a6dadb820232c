/*
 * Takes a window's touches through a sequence, from the first finger down to the last one lifted
 * or cancelled. touchesBegan creates the touches, hit tests them and gathers willing recognizers
 * in m_arena; the later calls update the same Touch objects. deliver then serves recognizers first
 * and views second. A recognizer that begins goes through mayBegin and didBegin, which can fail
 * its rivals and take touches away from their views. m_live and m_arena last across the deliveries
 * of a sequence, while m_pendingTouches serves a single one.
 */
#include "platform/ui/TouchRouter.h"

#include "platform/core/Clock.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plat::ui {

namespace {

// Either delegate's consent is enough; with no delegate on either side the two exclude each other.
bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
    auto da = a.delegate();
    auto db = b.delegate();
    return (da && da->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(a, b)) ||
           (db && db->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(b, a));
}

bool contains(const Touches& touches, const std::shared_ptr<Touch>& touch) {
    return std::find(touches.begin(), touches.end(), touch) != touches.end();
}

}  // namespace

Touches TouchRouter::touchesBegan(const std::vector<Point>& locations) {
    double now = Clock::now();
    Touches touches;
    auto self = std::static_pointer_cast<Window>(m_window.shared_from_this());
    for (const auto& location : locations) {
        // After a single tap lifted at 10.0 s, a touch at 10.3 s within 20 points gets a count of
        // 2; at 10.4 s it starts again at 1.
        bool again =
            now - m_lastTapTime <= kMultiTapInterval &&
            std::hypot(location.x - m_lastTapLocation.x, location.y - m_lastTapLocation.y) <= kMultiTapDistance;
        auto touch = std::make_shared<Touch>(self, location, again ? m_lastTapCount + 1 : 1, now);
        auto view = m_window.hitTest(location);
        touch->setView(view);
        // Climbs from the hit view to the root, so for one touch the recognizers of a deeper view
        // enter m_arena before those of its ancestors and are served first.
        for (auto v = view; v; v = v->superview()) {
            for (const auto& recognizer : v->gestureRecognizers()) {
                auto delegate = recognizer->delegate();
                if (!recognizer->isEnabled() ||
                    (delegate && !delegate->gestureRecognizerShouldReceiveTouch(*recognizer, *touch))) {
                    continue;
                }
                // A recognizer may track several touches but stands in m_arena once, or it would
                // get the same delivery twice.
                if (std::find(m_arena.begin(), m_arena.end(), recognizer) == m_arena.end()) {
                    m_arena.push_back(recognizer);
                }
                m_pendingTouches.push_back({recognizer, touch});
            }
        }
        m_live.push_back({touch});
        touches.push_back(touch);
    }
    deliver(touches, TouchPhase::Began);
    return touches;
}

void TouchRouter::touchesMoved(const Touches& touches, const std::vector<Point>& locations) {
    double now = Clock::now();
    for (size_t i = 0; i < touches.size() && i < locations.size(); ++i) {
        touches[i]->update(TouchPhase::Moved, locations[i], now);
    }
    deliver(touches, TouchPhase::Moved);
}

void TouchRouter::touchesEnded(const Touches& touches) {
    double now = Clock::now();
    for (const auto& touch : touches) {
        touch->update(TouchPhase::Ended, touch->windowLocation(), now);
    }
    // Kept for the next touchesBegan; of several fingers lifted together only the first counts.
    if (!touches.empty()) {
        m_lastTapLocation = touches.front()->windowLocation();
        m_lastTapCount = touches.front()->tapCount();
        m_lastTapTime = now;
    }
    deliver(touches, TouchPhase::Ended);
}

void TouchRouter::touchesCancelled(const Touches& touches) {
    double now = Clock::now();
    for (const auto& touch : touches) {
        touch->update(TouchPhase::Cancelled, touch->windowLocation(), now);
    }
    deliver(touches, TouchPhase::Cancelled);
}

Event TouchRouter::event() const {
    Event event{{}, Clock::now()};
    for (const auto& tracked : m_live) {
        event.allTouches.push_back(tracked.touch);
    }
    return event;
}

TouchRouter::Tracked* TouchRouter::find(const std::shared_ptr<Touch>& touch) {
    auto found = std::find_if(m_live.begin(), m_live.end(), [&](const Tracked& t) { return t.touch == touch; });
    return found == m_live.end() ? nullptr : &*found;
}

void TouchRouter::deliver(const Touches& touches, TouchPhase phase) {
    // Taken before ended touches leave m_live, so the event still lists them.
    auto ev = event();
    // The loop runs over a copy, so a callback that changes m_arena does not upset it.
    auto arena = m_arena;
    for (const auto& recognizer : arena) {
        Touches mine;
        for (const auto& touch : touches) {
            // On Began the pending pairs tell which recognizer gets the touch. In later phases its
            // own touch list decides, so a touch it no longer holds is not sent to it.
            bool tracks = phase == TouchPhase::Began
                              ? std::any_of(m_pendingTouches.begin(), m_pendingTouches.end(),
                                            [&](const auto& p) { return p.first == recognizer && p.second == touch; })
                              : contains(recognizer->touches(), touch);
            if (tracks) {
                mine.push_back(touch);
            }
        }
        if (!mine.empty()) {
            recognizer->receiveTouches(mine, phase, ev);
        }
    }
    m_pendingTouches.clear();

    // Views get what no recognizer cancelled, grouped by view in touch order.
    std::vector<std::pair<std::shared_ptr<View>, Touches>> groups;
    for (const auto& touch : touches) {
        // Looked up after the recognizers ran, since didBegin may just have set viewCancelled.
        auto tracked = find(touch);
        auto view = touch->view();
        if (!tracked || tracked->viewCancelled || !view) {
            continue;
        }
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == view; });
        if (group == groups.end()) {
            groups.push_back({view, {touch}});
        } else {
            group->second.push_back(touch);
        }
    }
    for (const auto& [view, group] : groups) {
        switch (phase) {
            case TouchPhase::Began:
                view->touchesBegan(group, ev);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                view->touchesMoved(group, ev);
                break;
            case TouchPhase::Ended:
                view->touchesEnded(group, ev);
                break;
            case TouchPhase::Cancelled:
                view->touchesCancelled(group, ev);
                break;
        }
    }

    // Recognizers hear sequenceEnded only when the last finger is gone, so m_arena survives while
    // one of two fingers stays down.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        m_live.erase(
            std::remove_if(m_live.begin(), m_live.end(), [&](const Tracked& t) { return contains(touches, t.touch); }),
            m_live.end());
        if (m_live.empty()) {
            auto finished = std::exchange(m_arena, {});
            for (const auto& recognizer : finished) {
                recognizer->sequenceEnded();
            }
        }
    }
}

// Refuses while another active recognizer of the sequence does not accept working alongside this
// one.
bool TouchRouter::mayBegin(GestureRecognizer& recognizer) const {
    return std::none_of(m_arena.begin(), m_arena.end(), [&](const auto& other) {
        return other.get() != &recognizer && other->isActive() && !simultaneous(recognizer, *other);
    });
}

void TouchRouter::didBegin(GestureRecognizer& recognizer) {
    for (const auto& other : m_arena) {
        // Only rivals still in Possible are failed; those that may work alongside this one carry
        // on.
        if (other.get() != &recognizer && other->state() == GestureRecognizerState::Possible &&
            !simultaneous(recognizer, *other)) {
            other->failBecauseOf(recognizer);
        }
    }
    if (!recognizer.cancelsTouchesInView()) {
        return;
    }
    auto ev = event();
    for (auto& tracked : m_live) {
        if (!tracked.viewCancelled && contains(recognizer.touches(), tracked.touch)) {
            // Set before the call and not cleared again, so the view gets one cancel for this
            // touch and no later phase.
            tracked.viewCancelled = true;
            if (auto view = tracked.touch->view()) {
                view->touchesCancelled({tracked.touch}, ev);
            }
        }
    }
}

}  // namespace plat::ui
