/*
 * Builds gestures out of touches handed to the touch router of the view's window. Each gesture is
 * a touchDown(), any moves and a liftTouches(), and the Touches returned by the first must be
 * carried through to the last. Points come in the view's coordinates and are converted to the
 * window's just before they reach the router. Between steps wait() runs the main run loop, so that
 * time passes for the recognizers and pending work gets its turn. The row, item and bar helpers
 * work out a rectangle and end in tap().
 */
#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Driver.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace plat::ui::testing {

namespace {

std::shared_ptr<Window> windowOf(const std::shared_ptr<View>& view) {
    ZK_ASSERT(view, "Driver: no view");
    auto window = view->window();
    ZK_ASSERT(window, "Driver: the view is in no window");
    return window;
}

std::vector<Point> toWindow(const std::shared_ptr<View>& view, const std::vector<Point>& points) {
    std::vector<Point> inWindow;
    for (const auto& p : points) {
        // A null target view stands for window coordinates.
        inWindow.push_back(view->convertPointToView(p, nullptr));
    }
    return inWindow;
}

Point centre(const std::shared_ptr<View>& view) {
    return {view->bounds().midX(), view->bounds().midY()};
}

// For t from 0 to 1 this moves in a straight line from a to b: from x 10 to x 30, t = 0.25 gives
// 15.
Point between(Point a, Point b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

Touches Driver::touchDown(const std::shared_ptr<View>& view, const std::vector<Point>& points) {
    return windowOf(view)->touchRouter().touchesBegan(toWindow(view, points));
}

void Driver::moveTouches(const Touches& touches, const std::shared_ptr<View>& view, const std::vector<Point>& points) {
    windowOf(view)->touchRouter().touchesMoved(touches, toWindow(view, points));
}

void Driver::liftTouches(const Touches& touches) {
    if (touches.empty()) {
        return;
    }
    // The window is taken from the touch and not from a view, so the caller need not say where the
    // touches went down.
    auto window = touches.front()->window();
    ZK_ASSERT(window, "Driver: the touches' window is gone");
    window->touchRouter().touchesEnded(touches);
}

void Driver::wait(double seconds) {
    RunLoop::main().runFor(seconds);
}

void Driver::tap(const std::shared_ptr<View>& view, std::optional<Point> point) {
    liftTouches(touchDown(view, {point.value_or(centre(view))}));
    wait(0);
}

void Driver::doubleTap(const std::shared_ptr<View>& view, std::optional<Point> point) {
    tap(view, point);
    wait(kDoubleTapGap);
    tap(view, point);
}

void Driver::twoFingerTap(const std::shared_ptr<View>& view) {
    Point c = centre(view);
    // Both fingers go down in one call, 20 points apart around the centre, so they reach the
    // router together.
    liftTouches(touchDown(view, {{c.x - 10, c.y}, {c.x + 10, c.y}}));
    wait(0);
}

void Driver::longPress(const std::shared_ptr<View>& view, double seconds, std::optional<Point> point) {
    auto touches = touchDown(view, {point.value_or(centre(view))});
    wait(seconds);
    liftTouches(touches);
    wait(0);
}

void Driver::swipe(const std::shared_ptr<View>& view, unsigned direction) {
    Point from = centre(view);
    Point to = from;
    // The two axes are independent, so right and down together give a diagonal of (100, 100). If
    // opposite directions are both set, right wins over left and down over up.
    to.x += direction & SwipeDirectionRight ? 100 : direction & SwipeDirectionLeft ? -100 : 0;
    to.y += direction & SwipeDirectionDown ? 100 : direction & SwipeDirectionUp ? -100 : 0;
    drag(view, from, to, true, 6);
}

void Driver::drag(const std::shared_ptr<View>& view, Point from, Point to, bool fling, int steps) {
    // Fixed on the screen from the start: the view may move under the finger (a scroll view does).
    auto window = windowOf(view);
    // From here on the window is passed as the view, so a view that scrolls during the drag does
    // not shift the later points.
    from = view->convertPointToView(from, nullptr);
    to = view->convertPointToView(to, nullptr);
    auto touches = touchDown(window, {from});
    for (int i = 1; i <= steps; ++i) {
        wait(kMoveInterval);
        // Counting from 1 to steps makes the last move land exactly on the end point; with 4
        // steps, t is 0.25, 0.5, 0.75 and 1.
        moveTouches(touches, window, {between(from, to, double(i) / steps)});
    }
    if (!fling) {
        // Resting before the lift keeps the last movement from counting as a fling.
        wait(0.1);
    }
    liftTouches(touches);
    wait(0);
}

void Driver::pinch(const std::shared_ptr<View>& view, double scale, int steps) {
    auto window = windowOf(view);
    Point c = view->convertPointToView(centre(view), nullptr);
    // A spread of 1 puts the fingers 100 points apart, level with the centre.
    auto fingers = [&](double spread) {
        return std::vector<Point>{{c.x - 50 * spread, c.y}, {c.x + 50 * spread, c.y}};
    };
    auto touches = touchDown(window, fingers(1));
    for (int i = 1; i <= steps; ++i) {
        wait(kMoveInterval);
        // The spread grows evenly from 1 to scale. With scale 2 and 4 steps it is 1.25, 1.5, 1.75
        // and 2, which takes the fingers from 100 to 200 points apart.
        moveTouches(touches, window, fingers(1 + (scale - 1) * i / steps));
    }
    liftTouches(touches);
    wait(0);
}

void Driver::tapRow(const std::shared_ptr<TableView>& table, const IndexPath& path) {
    // Scrolling comes first and without animation, so the row is already in place when its middle
    // is tapped.
    table->scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
    Rect row = table->rectForRowAtIndexPath(path);
    tap(table, Point{row.midX(), row.midY()});
}

void Driver::tapItem(const std::shared_ptr<CollectionView>& collection, const IndexPath& path) {
    collection->scrollToItemAtIndexPath(path, false);
    Rect item = collection->frameForItemAtIndexPath(path);
    tap(collection, Point{item.midX(), item.midY()});
}

void Driver::tapBarItem(const std::shared_ptr<Toolbar>& toolbar, const std::shared_ptr<BarButtonItem>& item) {
    Rect rect = toolbar->rectForItem(item);
    tap(toolbar, Point{rect.midX(), rect.midY()});
}

void Driver::pullToRefresh(const std::shared_ptr<ScrollView>& scroll) {
    const Rect& b = scroll->bounds();
    double pull = 2 * (ScrollView::kPullDistance + 20);  // the content moves half the finger's way
    // No fling: the finger rests at the bottom of the pull before it lifts.
    drag(scroll, {b.midX(), b.y() + 10}, {b.midX(), b.y() + 10 + pull}, false);
}

}  // namespace plat::ui::testing
