/*
 * Checks the geometry and the tree of views without a clock or fixture: how frame, bounds and
 * centre depend on each other, and how subviews change superview, order and window.
 */
#include "platform/core/ProgrammingError.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using plat::ui::Point;
using plat::ui::Rect;
using plat::ui::View;
using plat::ui::Window;
using Views = std::vector<std::shared_ptr<View>>;

TEST(View, BoundsChangesKeepTheCentre) {
    auto view = View::create(Rect(10, 20, 100, 50));
    EXPECT_EQ(view->bounds(), Rect(0, 0, 100, 50));
    EXPECT_EQ(view->center(), (Point{60, 45}));

    view->setBounds(Rect(5, 5, 200, 10));
    // The centre stays at (60, 45), so the new size gives an origin of 60 - 100 = -40 and 45 - 5 =
    // 40. The bounds origin does not move the frame.
    EXPECT_EQ(view->frame(), Rect(-40, 40, 200, 10));
    EXPECT_EQ(view->bounds().origin, (Point{5, 5}));
}

TEST(View, SubviewsMoveBetweenSuperviewsAndFindTheirWindow) {
    auto window = Window::create(Rect(0, 0, 320, 480));
    auto a = View::create();
    auto b = View::create();
    auto child = View::create();
    window->addSubview(a);
    a->addSubview(child);
    child->setTag(42);

    EXPECT_EQ(child->window(), window);
    EXPECT_EQ(window->viewWithTag(42), child);
    EXPECT_EQ(b->window(), nullptr);

    b->addSubview(child);  // leaves a
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(child->superview(), b);
    EXPECT_EQ(child->window(), nullptr);

    auto front = View::create();
    b->insertSubview(front, 99);  // clamped: on top
    b->insertSubview(a, -1);      // clamped: at the bottom
    EXPECT_EQ(b->subviews(), (Views{a, child, front}));

    // Accepting this would make a loop in the tree. The refusal leaves b as it was, still without
    // a superview.
    EXPECT_THROW(child->addSubview(b), plat::ProgrammingError);  // b holds child
    EXPECT_EQ(b->superview(), nullptr);
    front->removeFromSuperview();
    EXPECT_EQ(b->subviews(), (Views{a, child}));
}

}  // namespace
