// Touch trackers on the manual clock: tap counting, tap or drag, the point history and the widget
// a touch has captured.

#include "game3d/bridge/ResourceLumo.h"
#include "game3d/core/CAppEngine.h"
#include "game3d/core/CTouchTracker.h"
#include "game3d/ui/CWidget.h"
#include "platform/core/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Hollo3D {
namespace {

// Members are built in the order they are declared and destroyed in reverse, so the clock and the
// resource manager exist for the tracker's whole life.
class TouchTracker : public ::testing::Test {
protected:
    TouchTracker() { CAppEngine::m_pResource = resource.get(); }
    // Both values are static and would leak into the next test. This body runs before the members
    // go, so the engine's pointer is cleared while the manager still exists.
    ~TouchTracker() override {
        CAppEngine::m_pResource = nullptr;
        CAppEngine::m_fContentScale = 1.0f;
    }

    // A touch down at (x, y), moved through the points 0.05 s apart, lifted at the last one.
    void touch(float x, float y, const std::vector<std::pair<float, float>>& path = {}) {
        // Began is refused until the previous touch has been Reset, and this helper does not
        // reset, so callers do that between touches.
        ASSERT_TRUE(tracker.Began(0, x, y));
        for (const auto& [px, py] : path) {
            clock.advance(0.05);
            ASSERT_TRUE(tracker.Moved(px, py));
        }
        clock.advance(0.05);
        // With no path the touch is lifted where it began.
        const auto [ex, ey] = path.empty() ? std::pair{x, y} : path.back();
        ASSERT_TRUE(tracker.Ended(ex, ey));
    }

    plat::testing::ManualClock clock;
    std::unique_ptr<IResourceManager> resource{new ResourceLumo()};
    CTouchTracker tracker;
};

TEST_F(TouchTracker, QuickTapsCountUpAndATouchAfterADragCountsZero) {
    for (uint32_t k = 1; k <= 5; ++k) {
        ASSERT_TRUE(tracker.Began(0, 100.0f, 100.0f));
        // The count is already set when the finger goes down, not when it lifts. Each tap here
        // starts 0.1 s after the last lift and in the same place, so the count rises by one.
        EXPECT_EQ(tracker.m_nTapCount, k);
        clock.advance(0.1);
        tracker.Ended(102.0f, 101.0f);
        tracker.Reset();
        clock.advance(0.1);
    }

    touch(100.0f, 100.0f, {{150.0f, 100.0f}, {200.0f, 100.0f}, {250.0f, 100.0f}});
    EXPECT_FALSE(tracker.IsTap());
    tracker.Reset();
    clock.advance(0.3);
    // Only 0.3 s later and about 22 from the drag's end, so near enough to continue a row of taps;
    // the count is zero because the touch before was a drag.
    tracker.Began(0, 270.0f, 110.0f);
    EXPECT_EQ(tracker.m_nTapCount, 0u);
    tracker.Reset();

    // Too late, or too far, and the count starts again.
    clock.advance(0.6);
    // The place is unchanged, so the 0.6 s wait alone makes this a first tap again.
    tracker.Began(0, 270.0f, 110.0f);
    EXPECT_EQ(tracker.m_nTapCount, 1u);
}

TEST_F(TouchTracker, TapsAreShortAndEndNearTheirStart) {
    // Distance is the sum of the x and y offsets, not the straight line: (115, 105) is 15 + 5 = 20
    // from the start and fails, though only 15.8 away directly. The limit of 20 grows with the
    // scale, to 40 at scale 2. A path takes 0.1 s before the hold, so 0.15 s in all is a tap and
    // 0.4 s is not.
    const struct {
        float scale;
        double held;  // between the last move and the lift
        std::vector<std::pair<float, float>> path;
        bool tap;
    } cases[] = {
        {1.0f, 3.0, {}, true},                                      // two points, however long
        {1.0f, 0.05, {{300.0f, 100.0f}, {110.0f, 105.0f}}, true},   // far out and back in time
        {1.0f, 0.05, {{300.0f, 100.0f}, {115.0f, 105.0f}}, false},  // ends 20 away
        {1.0f, 0.3, {{300.0f, 100.0f}, {110.0f, 105.0f}}, false},   // too slow
        {2.0f, 0.05, {{300.0f, 100.0f}, {120.0f, 119.0f}}, true},   // 39 at scale 2
        {2.0f, 0.05, {{300.0f, 100.0f}, {121.0f, 120.0f}}, false},  // 41 at scale 2
    };
    for (const auto& c : cases) {
        CAppEngine::m_fContentScale = c.scale;
        ASSERT_TRUE(tracker.Began(0, 100.0f, 100.0f));
        for (const auto& [x, y] : c.path) {
            clock.advance(0.05);
            tracker.Moved(x, y);
        }
        clock.advance(c.held);
        const auto end = c.path.empty() ? std::pair{100.0f, 100.0f} : c.path.back();
        tracker.Ended(end.first, end.second);
        EXPECT_EQ(tracker.IsTap(), c.tap) << c.scale << " " << c.held << " " << end.first << "," << end.second;
        tracker.Reset();
        // A second between cases keeps one case's tap from counting towards the next.
        clock.advance(1.0);
    }
}

TEST_F(TouchTracker, TheNextTouchContinuesWithinTwiceTheTapRadius) {
    // The tap radius is 20 times the scale, so twice that is 40 at scale 1 and 80 at scale 2. Each
    // limit is tried one unit to either side.
    for (const auto& [scale, distance, continues] : {std::tuple{1.0f, 39.0f, true}, std::tuple{1.0f, 41.0f, false},
                                                     std::tuple{2.0f, 79.0f, true}, std::tuple{2.0f, 81.0f, false}}) {
        CAppEngine::m_fContentScale = scale;
        touch(100.0f, 100.0f);
        tracker.Reset();
        clock.advance(0.1);
        tracker.Began(0, 100.0f + distance, 100.0f);
        EXPECT_EQ(tracker.m_nTapCount, continues ? 2u : 1u) << scale << " " << distance;
        clock.advance(0.05);
        tracker.Ended(100.0f + distance, 100.0f);
        // Clearing the count and waiting a second let every row begin with a first tap, so that 2
        // can only mean the second touch continued it.
        tracker.m_nTapCount = 0;
        tracker.Reset();
        clock.advance(1.0);
    }
}

TEST_F(TouchTracker, TheHistoryKeepsTheLast90Points) {
    ASSERT_TRUE(tracker.Began(0, 1.0f, 0.0f));
    EXPECT_EQ(tracker.GetHistoryPoint(1), nullptr);
    // With the point from Began this makes 100 points, x from 1 to 100, of which the last 90 are
    // 11 to 100.
    for (int i = 2; i <= 100; ++i) {
        tracker.Moved(static_cast<float>(i), 0.0f);
    }
    EXPECT_EQ(tracker.GetHistoryCount(), 90);
    // Index 0 is the newest point and higher indices go back in time. -1 is a shorthand for the
    // oldest, here the same point as index 89, and an index past the end gives null.
    EXPECT_EQ(tracker.GetHistoryPoint(0)->x, 100.0f);
    EXPECT_EQ(tracker.GetHistoryPoint(-1)->x, 11.0f);
    EXPECT_EQ(tracker.GetHistoryPoint(89)->x, 11.0f);
    EXPECT_EQ(tracker.GetHistoryPoint(90), nullptr);
    EXPECT_EQ(tracker.m_ptPrev.x, 99.0f);

    // Moves and ends count only while the touch is down.
    tracker.Ended(100.0f, 0.0f);
    EXPECT_FALSE(tracker.Moved(5.0f, 5.0f));
    EXPECT_FALSE(tracker.Ended(5.0f, 5.0f));
    // Without a Reset even a new touch is refused after the lift, and none of the refused calls
    // leaves a point in the history.
    EXPECT_FALSE(tracker.Began(0, 5.0f, 5.0f));
    EXPECT_EQ(tracker.GetHistoryCount(), 0);
}

TEST_F(TouchTracker, ACapturedWidgetIsLetGoWhenDisabledOrHiddenAndRestoredOnReset) {
    CWidget widget(nullptr);
    // The first pair is a visible widget in the disabled state 4, the second a hidden one in state
    // 3. Either condition alone has to make the tracker let go.
    for (const auto& [state, visible] : {std::pair{4, true}, std::pair{3, false}}) {
        widget.SetState(state);
        widget.Show(visible, 0.0f);
        tracker.Began(0, 1.0f, 1.0f);
        tracker.m_pWidget = &widget;
        // The release happens in Moved, which looks at the widget anew each time.
        tracker.Moved(2.0f, 2.0f);
        EXPECT_EQ(tracker.m_pWidget, nullptr) << state << " " << visible;
        tracker.Reset();
        // The tracker has already let go, so Reset no longer touches the widget and state 3 stays
        // 3.
        EXPECT_EQ(widget.GetState(), static_cast<uint32_t>(state));
    }

    // The loop above left the widget hidden. Here there is no Moved, so the widget is still
    // captured when Reset comes: state 3 goes back to 1, while a disabled widget stays disabled.
    widget.Show(true, 0.0f);
    for (const auto& [state, after] : {std::pair{3u, 1u}, std::pair{4u, 4u}}) {
        widget.SetState(static_cast<int>(state));
        tracker.Began(0, 1.0f, 1.0f);
        tracker.m_pWidget = &widget;
        tracker.Reset();
        EXPECT_EQ(widget.GetState(), after);
        EXPECT_EQ(tracker.m_pWidget, nullptr);
    }
}

}  // namespace
}  // namespace Hollo3D
