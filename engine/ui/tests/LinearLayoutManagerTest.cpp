// The column and row managers on a 200x100 panel: the running edge, margins, every gravity, and
// the children they leave alone.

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
using Gravity = LinearLayoutParameter::LinearGravity;
using LinearPair = std::pair<float, float>;

struct LinearChild {
    // A widget with a linear rule, one whose rule in use is relative (it holds a linear one too),
    // one without a rule, or a plain node. All but the first start at `at` and must stay there.
    enum class Kind { LINEAR, RELATIVE_RULE, NO_RULE, NODE };
    Kind kind;
    LinearPair at;
    Size size{30, 20};
    Vec2 anchor{0, 0};
    Margin margin{};
    Gravity gravity = Gravity::NONE;
};

struct LinearCase {
    const char* name;
    LayoutTestPanel::Kind panel;
    std::vector<LinearChild> children;
};

using Kind = LinearChild::Kind;
constexpr auto kColumn = LayoutTestPanel::Kind::VERTICAL;
constexpr auto kRow = LayoutTestPanel::Kind::HORIZONTAL;
const Margin kSides{1, 2, 3, 4};

// Two children under one gravity: 30x20 centred with margins (1, 2, 3, 4), then 40x20 with
// anchor (0.25, 0.75) and no margin.
std::vector<LinearChild> pairWith(Gravity gravity, LinearPair first, LinearPair second) {
    return {{Kind::LINEAR, first, {30, 20}, {0.5f, 0.5f}, kSides, gravity},
            {Kind::LINEAR, second, {40, 20}, {0.25f, 0.75f}, Margin::ZERO, gravity}};
}

// Whatever is left alone keeps its place and does not move the running edge.
std::vector<LinearChild> skippedBetween(LinearPair first, LinearPair second) {
    return {{Kind::LINEAR, first},
            {Kind::NODE, {7, 7}},
            {Kind::RELATIVE_RULE, {9, 9}},
            {Kind::NO_RULE, {11, 11}},
            {Kind::LINEAR, second}};
}

const LinearCase kLinearCases[] = {
    {"column from the top", kColumn, {{Kind::LINEAR, {0, 80}}, {Kind::LINEAR, {0, 60}}}},
    {"column: bottom margin of the first, top margin of the second",
     kColumn,
     {{Kind::LINEAR, {0, 80}, {30, 20}, {0, 0}, {0, 0, 0, 10}},
      {Kind::LINEAR, {0, 47}, {30, 20}, {0, 0}, {0, 3, 0, 0}},
      {Kind::LINEAR, {0, 27}}}},
    {"column NONE", kColumn, pairWith(Gravity::NONE, {16, 88}, {10, 69})},
    {"column LEFT", kColumn, pairWith(Gravity::LEFT, {16, 88}, {10, 69})},
    {"column RIGHT", kColumn, pairWith(Gravity::RIGHT, {186, 88}, {170, 69})},
    {"column CENTER_HORIZONTAL", kColumn, pairWith(Gravity::CENTER_HORIZONTAL, {101, 88}, {90, 69})},
    {"column ignores row gravity", kColumn, pairWith(Gravity::BOTTOM, {16, 88}, {10, 69})},
    {"row NONE", kRow, pairWith(Gravity::NONE, {16, 88}, {44, 95})},
    {"row TOP", kRow, pairWith(Gravity::TOP, {16, 88}, {44, 95})},
    {"row BOTTOM", kRow, pairWith(Gravity::BOTTOM, {16, 8}, {44, 15})},
    {"row CENTER_VERTICAL", kRow, pairWith(Gravity::CENTER_VERTICAL, {16, 48}, {44, 55})},
    {"row ignores column gravity", kRow, pairWith(Gravity::RIGHT, {16, 88}, {44, 95})},
    {"row BOTTOM takes the top margin off",
     kRow,
     {{Kind::LINEAR, {0, 5}, {30, 20}, {0, 0.5f}, {0, 5, 0, 0}, Gravity::BOTTOM}}},
    {"column skips what is not a widget with a linear rule", kColumn, skippedBetween({0, 80}, {0, 60})},
    {"row skips what is not a widget with a linear rule", kRow, skippedBetween({0, 80}, {30, 80})},
};

class LinearLayoutManagerTest : public testing::WidgetFixture {};

Node* makeLinearChild(const LinearChild& child) {
    if (child.kind == Kind::NODE) {
        Node* node = Node::create();
        node->setPosition(Vec2(child.at.first, child.at.second));
        return node;
    }
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(child.size);
    widget->setAnchorPoint(child.anchor);
    if (child.kind != Kind::LINEAR) {
        widget->setPosition(Vec2(child.at.first, child.at.second));
    }
    if (child.kind == Kind::LINEAR || child.kind == Kind::RELATIVE_RULE) {
        LinearLayoutParameter* rule = LinearLayoutParameter::create();
        rule->setMargin(child.margin);
        rule->setGravity(child.gravity);
        widget->setLayoutParameter(rule);
    }
    if (child.kind == Kind::RELATIVE_RULE) {
        widget->setLayoutParameter(RelativeLayoutParameter::create());
    }
    return widget;
}

TEST_F(LinearLayoutManagerTest, PlacesEachChildByTheTable) {
    for (const LinearCase& row : kLinearCases) {
        SCOPED_TRACE(row.name);
        LayoutTestPanel* panel = LayoutTestPanel::create(row.panel, Size(200, 100));
        std::vector<Node*> children;
        for (const LinearChild& child : row.children) {
            children.push_back(makeLinearChild(child));
            panel->addChild(children.back());
        }
        panel->doLayout();
        for (size_t i = 0; i < children.size(); ++i) {
            EXPECT_EQ(xy(children[i]->getPosition()), row.children[i].at) << "child " << i;
        }
    }
}

}  // namespace
}  // namespace lumo2d::ui
