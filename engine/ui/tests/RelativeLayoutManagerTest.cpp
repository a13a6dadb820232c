// The relative manager: every align against a 200x100 panel and a 40x20 sibling, sweeps until a
// chain of references is placed, and the widgets it cannot or must not place.

#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "engine/ui/tests/LayoutTestPanel.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace lumo2d::ui {
namespace {

using testing::LayoutTestPanel;
using testing::xy;
using Align = RelativeLayoutParameter::RelativeAlign;
using RelativePair = std::pair<float, float>;

// Logs its name each time it is moved.
class MoveLoggingWidget : public Widget {
public:
    // The widget is built in two phases and then autoreleased, so a caller who wants to keep it
    // must add it to a parent. The log is only borrowed.
    static MoveLoggingWidget* create(std::string name, std::vector<std::string>* log) {
        auto* widget = new MoveLoggingWidget(std::move(name), log);
        widget->init();
        widget->autorelease();
        return widget;
    }
    // The name is logged on each call, even when the position stays the same, and before the move
    // itself. The moves add() makes for starting positions are therefore logged as well.
    void setPosition(const Vec2& position) override {
        m_log->push_back(m_tag);
        Widget::setPosition(position);
    }
    using Widget::setPosition;

private:
    MoveLoggingWidget(std::string name, std::vector<std::string>* log) : m_tag(std::move(name)), m_log(log) {}

    std::string m_tag;
    // Not owned: it points at the test's own vector, so the widget must not be moved once that
    // vector is gone.
    std::vector<std::string>* m_log;
};

class RelativeLayoutManagerTest : public testing::WidgetFixture {
protected:
    // The base fixture goes first. The panel is not put in the scene here, so layout runs when a
    // test calls doLayout() itself, which lets a test set everything up before the pass it checks.
    void SetUp() override {
        WidgetFixture::SetUp();
        panel = LayoutTestPanel::create(LayoutTestPanel::Kind::RELATIVE, Size(200, 100));
    }

    LayoutTestPanel* panel = nullptr;

    // A widget of the panel with a relative rule; it starts at `at`.
    template <class W = Widget>
    W* add(W* widget, Size size, Vec2 anchor, Align align, const std::string& name, const std::string& to,
           Margin margin = Margin::ZERO, Vec2 at = Vec2::ZERO) {
        // Switched off before the size is set, so that the size given here is the one the layout
        // works with. The expected numbers depend on it.
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(size);
        widget->setAnchorPoint(anchor);
        // The start position matters for widgets the manager leaves alone: a test tells "not
        // placed" from "placed" by finding this value unchanged.
        widget->setPosition(at);
        RelativeLayoutParameter* rule = RelativeLayoutParameter::create();
        rule->setAlign(align);
        // References go through the rule's name: `name` is what other rules may lean on, and `to`
        // is the name this rule leans on. Either may be empty when it plays no part.
        rule->setRelativeName(name);
        rule->setRelativeToWidgetName(to);
        rule->setMargin(margin);
        widget->setLayoutParameter(rule);
        // Children are listed in the order of the add() calls, and the sweep test relies on that
        // to put a chain in backwards.
        panel->addChild(widget);
        return widget;
    }
};

// Both columns describe the same placed box. Its anchor point lies 10 right of and 5 above its
// lower left corner when the anchor is (0.5, 0.5), so `centred` is `corner` plus (10, 5) in each
// row.
struct AlignCase {
    Align align;
    RelativePair centred;  // anchor (0.5, 0.5)
    RelativePair corner;   // anchor (0, 0)
};

// A 20x10 child with margin (1, 2, 3, 4); the sibling spans x 80..120 and y 40..60.
const AlignCase kAlignCases[] = {
    {Align::NONE, {11, 93}, {1, 88}},
    {Align::PARENT_TOP_LEFT, {11, 93}, {1, 88}},
    {Align::PARENT_TOP_CENTER, {100, 93}, {90, 88}},
    {Align::PARENT_TOP_RIGHT, {187, 93}, {177, 88}},
    {Align::PARENT_LEFT_CENTER, {11, 50}, {1, 45}},
    {Align::PARENT_CENTER, {100, 50}, {90, 45}},
    {Align::PARENT_RIGHT_CENTER, {187, 50}, {177, 45}},
    {Align::PARENT_BOTTOM_LEFT, {11, 9}, {1, 4}},
    {Align::PARENT_BOTTOM_CENTER, {100, 9}, {90, 4}},
    {Align::PARENT_BOTTOM_RIGHT, {187, 9}, {177, 4}},
    {Align::ABOVE_LEFT_ALIGNED, {91, 69}, {81, 64}},
    {Align::ABOVE_CENTERED, {100, 69}, {90, 64}},
    {Align::ABOVE_RIGHT_ALIGNED, {107, 69}, {97, 64}},
    {Align::LEFT_OF_TOP_ALIGNED, {67, 53}, {57, 48}},
    {Align::LEFT_OF_CENTERED, {67, 50}, {57, 45}},
    {Align::LEFT_OF_BOTTOM_ALIGNED, {67, 49}, {57, 44}},
    {Align::RIGHT_OF_TOP_ALIGNED, {131, 53}, {121, 48}},
    {Align::RIGHT_OF_CENTERED, {131, 50}, {121, 45}},
    {Align::RIGHT_OF_BOTTOM_ALIGNED, {131, 49}, {121, 44}},
    {Align::BELOW_LEFT_ALIGNED, {91, 33}, {81, 28}},
    {Align::BELOW_CENTERED, {100, 33}, {90, 28}},
    {Align::BELOW_RIGHT_ALIGNED, {107, 33}, {97, 28}},
};

// The margins are left 1, top 2, right 3, bottom 4, with y up. PARENT_TOP_LEFT puts the corner at
// x 1 and y 100 - 2 - 10 = 88. LEFT_OF_TOP_ALIGNED measures from the sibling: x 80 - 3 - 20 = 57,
// y 60 - 2 - 10 = 48. Along a centred axis the margins do not count, so PARENT_CENTER gives (90,
// 45).
TEST_F(RelativeLayoutManagerTest, PlacesEveryAlignAgainstThePanelOrTheSibling) {
    Widget* sibling = add(Widget::create(), Size(40, 20), Vec2(0.5f, 0.5f), Align::PARENT_CENTER, "sibling", "");
    for (const AlignCase& row : kAlignCases) {
        SCOPED_TRACE(static_cast<int>(row.align));
        const Margin margin{1, 2, 3, 4};
        Widget* centred = add(Widget::create(), Size(20, 10), Vec2(0.5f, 0.5f), row.align, "", "sibling", margin);
        Widget* corner = add(Widget::create(), Size(20, 10), Vec2::ZERO, row.align, "", "sibling", margin);
        panel->doLayout();
        // The sibling is laid out again in each pass. If it moved, the expected values for the
        // aligns that lean on it would no longer hold.
        EXPECT_EQ(xy(sibling->getPosition()), RelativePair(100, 50));
        EXPECT_EQ(xy(centred->getPosition()), row.centred);
        EXPECT_EQ(xy(corner->getPosition()), row.corner);
        // Both widgets go before the next row, so that each pass lays out just the sibling and one
        // pair.
        panel->removeChild(centred);
        panel->removeChild(corner);
    }
}

// A chain listed before what it leans on is placed one link per sweep, and again in the next pass.
TEST_F(RelativeLayoutManagerTest, SweepsUntilAChainListedBackwardsIsPlaced) {
    std::vector<std::string> moves;
    const Size size(20, 10);
    // Listed as C, B, A, while C leans on B and B on A. The first sweep can place only A, the
    // second B and the third C.
    Widget* c = add(MoveLoggingWidget::create("C", &moves), size, Vec2::ZERO, Align::ABOVE_LEFT_ALIGNED, "c", "b");
    Widget* b = add(MoveLoggingWidget::create("B", &moves), size, Vec2::ZERO, Align::ABOVE_LEFT_ALIGNED, "b", "a");
    Widget* a = add(MoveLoggingWidget::create("A", &moves), size, Vec2::ZERO, Align::PARENT_TOP_LEFT, "a", "");
    // add() has already logged a move for each widget's starting position; those must not count as
    // layout moves.
    moves.clear();

    panel->doLayout();
    // One entry each, in order of dependence: a widget is moved only once its reference has been
    // placed, and is not moved again by later sweeps.
    EXPECT_EQ(moves, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(xy(a->getPosition()), RelativePair(0, 90));
    EXPECT_EQ(xy(b->getPosition()), RelativePair(0, 100));
    // Each link adds its own height of 10: A's bottom is at 100 - 10 = 90, B sits on it at 100 and
    // C at 110. Nothing clamps the chain to the panel's height.
    EXPECT_EQ(xy(c->getPosition()), RelativePair(0, 110));

    panel->setContentSize(Size(200, 60));
    moves.clear();
    panel->doLayout();
    // The same order shows that placement starts over in each pass. If B still counted as placed
    // from the pass before, C would move first, against B's old position. At height 60 the chain
    // is 50, 60, 70.
    EXPECT_EQ(moves, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(xy(c->getPosition()), RelativePair(0, 70));
}

// All the cases share one pass, so the widgets that cannot be placed must neither keep the sweeps
// going for ever nor disturb the others. Each starts at a position of its own, which shows whether
// it was moved.
TEST_F(RelativeLayoutManagerTest, LeavesOrGroundsWhatItCannotPlace) {
    const Size size(20, 10);
    const Vec2 anchor(0.5f, 0.5f);
    const Margin margin{1, 2, 3, 4};
    struct Expected {
        const char* what;
        // A Node rather than a Widget, because the last case is a plain node without any layout
        // rule.
        Node* node;
        RelativePair at;
    };
    // These two lean on each other, so neither can ever come first, and both keep their starting
    // positions.
    Widget* x = add(Widget::create(), size, anchor, Align::BELOW_CENTERED, "x", "y", margin, Vec2(5, 6));
    Widget* y = add(Widget::create(), size, anchor, Align::ABOVE_CENTERED, "y", "x", margin, Vec2(7, 8));
    Widget* self = add(Widget::create(), size, anchor, Align::LEFT_OF_CENTERED, "s", "s", margin, Vec2(9, 10));
    // A name that no widget carries does not block placement. The reference counts as the origin
    // and only the margin is applied: y = 0 - top margin 4 = -4. Size and anchor play no part.
    Widget* nobody =
        add(Widget::create(), size, anchor, Align::BELOW_CENTERED, "", "nobody", Margin(1, 4, 3, 5), Vec2(11, 12));
    // A value cast in from outside the named aligns. The widget is still moved, but to (0, 0) with
    // no margin added.
    Widget* beyond = add(Widget::create(), size, anchor, static_cast<Align>(22), "", "", margin, Vec2(13, 14));
    // Its rule in use is linear: not placed, and not found by name.
    Widget* linear = add(Widget::create(), size, anchor, Align::PARENT_CENTER, "l", "", margin, Vec2(15, 16));
    linear->setLayoutParameter(LinearLayoutParameter::create());
    // The name "l" is not found while that widget's linear rule is in use, so this case goes the
    // way of "nobody": x = 0 + left margin 1, y = 0.
    Widget* besideLinear = add(Widget::create(), size, anchor, Align::RIGHT_OF_CENTERED, "", "l", margin, Vec2(17, 18));
    Node* node = Node::create();
    node->setPosition(Vec2(19, 20));
    panel->addChild(node);

    panel->doLayout();
    const Expected expected[] = {
        {"cycle, first", x, {5, 6}},
        {"cycle, second", y, {7, 8}},
        {"names itself", self, {9, 10}},
        {"names nobody", nobody, {0, -4}},
        {"align 22", beyond, {0, 0}},
        {"linear rule in use", linear, {15, 16}},
        {"names a widget with a linear rule in use", besideLinear, {1, 0}},
        {"plain node", node, {19, 20}},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(xy(e.node->getPosition()), e.at) << e.what;
    }
}

}  // namespace
}  // namespace lumo2d::ui
