// Copying layout rules: clones keep their kind and values but not the put flag, and a rule copying
// from a model of the other kind takes only its margin.

#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "engine/ui/tests/LayoutTestPanel.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gtest/gtest.h>

#include <array>

namespace lumo2d::ui {
namespace {

using Align = RelativeLayoutParameter::RelativeAlign;
using Gravity = LinearLayoutParameter::LinearGravity;

// Checks that layout rules copy their values correctly, both through clone() and through
// copyProperties() between the relative and linear kinds. Margins are flattened to left, top,
// right, bottom arrays so that one comparison covers all four sides and a mismatch prints every
// value. The clone tests fill a model, clone it and read the copy back through its getters. The
// cross-kind test copies in both directions between the same two objects, so the margin is changed
// in between to make the second copy visible.
std::array<float, 4> marginSides(const Margin& margin) {
    return {margin.left, margin.top, margin.right, margin.bottom};
}

class LayoutParameterTest : public testing::WidgetFixture {};

TEST_F(LayoutParameterTest, ARelativeCloneCopiesNamesAlignAndMarginButNotThePutFlag) {
    auto* panel = testing::LayoutTestPanel::create(testing::LayoutTestPanel::Kind::RELATIVE, Size(200, 100));
    Widget* widget = Widget::create();
    RelativeLayoutParameter* model = RelativeLayoutParameter::create();
    model->setAlign(Align::LEFT_OF_CENTERED);
    model->setRelativeName("me");
    model->setRelativeToWidgetName("other");
    model->setMargin(Margin(1, 2, 3, 4));
    widget->setLayoutParameter(model);
    panel->addChild(widget);
    // The pass has to run before the clone: it sets the put flag on the model, and without a set
    // flag the check on the copy would prove nothing.
    panel->doLayout();  // names nobody: placed against (0, 0)
    ASSERT_TRUE(model->isPut());

    // clone() returns the base type, so the cast also checks that the copy is of the relative
    // kind; the null assert protects the getters below.
    auto* copy = dynamic_cast<RelativeLayoutParameter*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, model);
    EXPECT_EQ(copy->getLayoutType(), LayoutParameter::Type::RELATIVE);
    EXPECT_EQ(copy->getAlign(), Align::LEFT_OF_CENTERED);
    EXPECT_EQ(copy->getRelativeName(), "me");
    EXPECT_EQ(copy->getRelativeToWidgetName(), "other");
    EXPECT_EQ(marginSides(copy->getMargin()), (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_FALSE(copy->isPut());
}

TEST_F(LayoutParameterTest, ALinearCloneCopiesMarginAndGravity) {
    LinearLayoutParameter* model = LinearLayoutParameter::create();
    model->setGravity(Gravity::CENTER_VERTICAL);
    model->setMargin(Margin(5, 6, 7, 8));

    auto* copy = dynamic_cast<LinearLayoutParameter*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, model);
    EXPECT_EQ(copy->getLayoutType(), LayoutParameter::Type::LINEAR);
    EXPECT_EQ(copy->getGravity(), Gravity::CENTER_VERTICAL);
    EXPECT_EQ(marginSides(copy->getMargin()), (std::array<float, 4>{5, 6, 7, 8}));
}

TEST_F(LayoutParameterTest, CopyingFromTheOtherKindTakesOnlyTheMargin) {
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setGravity(Gravity::RIGHT);
    linear->setMargin(Margin(1, 2, 3, 4));
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    relative->setAlign(Align::PARENT_CENTER);
    relative->setRelativeName("r");
    relative->setRelativeToWidgetName("t");

    // The source has no align or names to give, so the values set above must survive instead of
    // being reset to defaults.
    relative->copyProperties(linear);
    EXPECT_EQ(marginSides(relative->getMargin()), (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(relative->getAlign(), Align::PARENT_CENTER);
    EXPECT_EQ(relative->getRelativeName(), "r");
    EXPECT_EQ(relative->getRelativeToWidgetName(), "t");

    // Both rules hold the margin 1, 2, 3, 4 by now; four nines make the copy back distinguishable
    // from no copy at all.
    relative->setMargin(Margin(9, 9, 9, 9));
    linear->copyProperties(relative);
    EXPECT_EQ(marginSides(linear->getMargin()), (std::array<float, 4>{9, 9, 9, 9}));
    EXPECT_EQ(linear->getGravity(), Gravity::RIGHT);
}

}  // namespace
}  // namespace lumo2d::ui
