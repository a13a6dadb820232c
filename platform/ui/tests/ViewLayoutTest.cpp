/*
 * Checks how views get their frames and how points map between them. Autoresizing takes effect
 * inside the superview's setFrame, while constraints wait for the end of a turn, which the tests
 * bring about with clock.advance(0), or for layoutIfNeeded. The last tests put views in a window
 * and compare conversions and hit tests with positions worked out by hand.
 */
#include "platform/core/ProgrammingError.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::ui;

class ViewLayout : public UiFixture {};

// Flexible parts of one axis share a size change in proportion to their sizes.
TEST_F(ViewLayout, AutoresizingSharesTheChangeAmongFlexibleParts) {
    struct Case {
        unsigned mask;
        Rect frame;
        Rect expected;  // after the superview grows from 320x480 to 640x480
    };
    const unsigned all = AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth | AutoresizingFlexibleRightMargin;
    // The superview grows by 320. In the first row the left margin, width and right margin are 10,
    // 100 and 210, so each doubles, to 20, 200 and 420. A single flexible part takes all 320: the
    // width becomes 100 + 320 = 420, or the left margin 10 + 320 = 330.
    const Case cases[] = {
        {all, Rect(10, 0, 100, 50), Rect(20, 0, 200, 50)},
        {AutoresizingFlexibleWidth, Rect(10, 0, 100, 50), Rect(10, 0, 420, 50)},
        {AutoresizingFlexibleLeftMargin, Rect(10, 0, 100, 50), Rect(330, 0, 100, 50)},
        {AutoresizingNone, Rect(10, 0, 100, 50), Rect(10, 0, 100, 50)},
        {AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin, Rect(0, 0, 320, 50),
         Rect(160, 0, 320, 50)},  // both margins zero: an equal share
        {63, Rect(0, 0, 320, 480), Rect(0, 0, 640, 480)},
    };
    for (const auto& c : cases) {
        auto parent = View::create(Rect(0, 0, 320, 480));
        auto child = View::create(c.frame);
        child->setAutoresizingMask(c.mask);
        // The child must be inside before the parent is resized, as its frame is meant for the 320
        // x 480 size.
        parent->addSubview(child);
        parent->setFrame(Rect(0, 0, 640, 480));
        EXPECT_EQ(child->frame(), c.expected) << "mask " << c.mask;
    }
}

TEST_F(ViewLayout, EdgeConstraintsFollowEveryResizeAtTheEndOfTheTurn) {
    auto parent = View::create(Rect(0, 0, 320, 480));
    auto v = View::create(Rect(5, 5, 10, 10));
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(v);
    parent->addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|[v]|", {{"v", v}}));
    parent->addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:|[v]|", {{"v", v}}));

    EXPECT_EQ(v->frame(), Rect(5, 5, 10, 10));  // not before the turn ends
    // Advancing by zero runs the pending layout without moving the time.
    clock.advance(0);
    EXPECT_EQ(v->frame(), Rect(0, 0, 320, 480));
    for (double width : {640.0, 100.0, 1024.0}) {
        parent->setFrame(Rect(0, 0, width, 300));
        clock.advance(0);
        EXPECT_EQ(v->frame(), Rect(0, 0, width, 300));
    }
}

TEST_F(ViewLayout, FixedSizesAndCentring) {
    auto parent = View::create(Rect(0, 0, 1024, 768));
    auto panel = View::create();
    parent->addSubview(panel);
    parent->addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:[view(320)]", {{"view", panel}}));
    parent->addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:[view(160)]", {{"view", panel}}));
    parent->addConstraint(LayoutConstraint::constraintWithItem(panel, LayoutAttribute::CenterX));
    parent->addConstraint(LayoutConstraint::constraintWithItem(panel, LayoutAttribute::CenterY));
    parent->layoutIfNeeded();
    // (1024 - 320) / 2 = 352 and (768 - 160) / 2 = 304. The formats name no superview edge, so
    // they fix only the size.
    EXPECT_EQ(panel->frame(), Rect(352, 304, 320, 160));
}

TEST_F(ViewLayout, MalformedFormatsAndUnknownNamesAreProgrammingErrors) {
    auto v = View::create();
    // In turn: text after the closing bar, an unknown axis, a size that is no number, a view
    // without brackets, and a well-formed format whose name is not in the map.
    for (const char* format : {"H:|[v]|x", "X:|[v]|", "H:[v(abc)]", "H:|v|", "H:|[w]|"}) {
        EXPECT_THROW(LayoutConstraint::constraintsWithVisualFormat(format, {{"v", v}}), plat::ProgrammingError)
            << format;
    }
}

TEST_F(ViewLayout, ConversionsAndHitTestingFollowBoundsAndTransform) {
    auto window = Window::create(Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto scroller = View::create(Rect(0, 0, 320, 480));
    scroller->setBounds(Rect(0, 100, 320, 480));  // scrolled down by 100
    auto zoomed = View::create(Rect(0, 0, 100, 100));
    zoomed->setTransform(Transform::scale(2, 2));  // about its centre: frame (-50, -50, 200, 200)
    zoomed->setCenter({100, 200});
    window->addSubview(scroller);
    scroller->addSubview(zoomed);

    EXPECT_EQ(zoomed->frame(), Rect(0, 100, 200, 200));
    // This corner is 50 from the centre on both axes, doubled to 100, so it lies at (0, 100) in
    // the scroller; less the scroll offset of 100 that is (0, 0) in the window.
    EXPECT_EQ(zoomed->convertPointToView({0, 0}, nullptr), (Point{0, 0}));
    EXPECT_EQ(zoomed->convertPointToView({50, 50}, nullptr), (Point{100, 100}));
    EXPECT_EQ(zoomed->convertPointFromView({100, 100}, nullptr), (Point{50, 50}));
    EXPECT_EQ(window->hitTest({150, 150}), zoomed);
    // Mapped back, x is (250 - 100) / 2 + 50 = 125, outside the zoomed view's width of 100.
    EXPECT_EQ(window->hitTest({250, 150}), scroller);
}

TEST_F(ViewLayout, HiddenTransparentAndInertViewsPassTouchesToTheViewBelow) {
    auto window = Window::create(Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto below = View::create(Rect(0, 0, 320, 480));
    window->addSubview(below);
    const std::function<void(View&)> hide[] = {
        [](View& v) { v.setHidden(true); },
        [](View& v) { v.setAlpha(0); },
        [](View& v) { v.setUserInteractionEnabled(false); },
    };
    for (const auto& make : hide) {
        auto above = View::create(Rect(0, 0, 320, 480));
        auto child = View::create(Rect(0, 0, 100, 100));  // its subviews go with it
        above->addSubview(child);
        window->addSubview(above);
        // The child is hit first, so the later miss can only come from the change made to its
        // superview.
        EXPECT_EQ(window->hitTest({50, 50}), child);
        make(*above);
        EXPECT_EQ(window->hitTest({50, 50}), below);
        above->removeFromSuperview();
    }
}

}  // namespace
