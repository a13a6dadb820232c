// The options every widget shares, from JSON and from binary nodes: JSON gives every absent option
// its default; binary applies only what a node carries, gathering size, percents and position to
// apply at the end, and starts each node from the defaults whatever the node before it carried.

#include "engine/studio/GUIReader.h"
#include "engine/studio/LayoutReader.h"
#include "engine/studio/TextFieldReader.h"
#include "engine/studio/WidgetReader.h"
#include "engine/studio/tests/StudioProbeWidget.h"
#include "engine/studio/tests/UibTestFile.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UILMTextField.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <climits>
#include <string>
#include <vector>

namespace lumostudio {
namespace {

using lumo2d::Color3B;
using lumo2d::Size;
using lumo2d::Vec2;
using lumo2d::ui::LayoutParameter;
using lumo2d::ui::LinearLayoutParameter;
using lumo2d::ui::RelativeLayoutParameter;
using lumo2d::ui::Widget;
using lumo2d::ui::testing::wh;
using lumo2d::ui::testing::xy;
using testing::BoundUib;
using testing::StudioProbeWidget;
using testing::uibTwin;

class WidgetReaderOptions : public lumo2d::ui::testing::WidgetFixture {
protected:
    // A reader's JSON passes over a probe: the common options, then the colour options.
    StudioProbeWidget* readJson(const char* text, StudioProbeWidget* widget = StudioProbeWidget::create()) {
        rapidjson::Document options;
        options.Parse(text);
        EXPECT_FALSE(options.HasParseError()) << text;
        reader->setPropsFromJson(widget, options);
        reader->setColorPropsFromJson(widget, options);
        return widget;
    }
    // Node i of the binary fixture's "nodes", read into the widget.
    Widget* readBinary(int node, Widget* widget = StudioProbeWidget::create()) {
        const UibNode* options = file.at({"nodes", "#" + std::to_string(node)});
        EXPECT_NE(options, nullptr) << node;
        reader->setPropsFromBinary(widget, file.get(), options);
        return widget;
    }

    WidgetReader* reader = WidgetReader::getInstance();
    BoundUib file{uibTwin("common-options")};
};

TEST_F(WidgetReaderOptions, EmptyJsonOptionsGiveTheDefaults) {
    auto* widget = StudioProbeWidget::create();
    widget->setSizeType(Widget::SizeType::PERCENT);
    widget->setPositionType(Widget::PositionType::PERCENT);
    widget->setSizePercent(Vec2(0.5f, 0.5f));
    widget->setPositionPercent(Vec2(0.5f, 0.5f));
    widget->setContentSize(Size(7, 7));
    widget->setTag(5);
    widget->setActionTag(6);
    widget->setTouchEnabled(true);
    widget->setName("before");
    widget->setPosition(Vec2(3, 4));
    widget->setScaleX(2);
    widget->setScaleY(3);
    widget->setRotation(45);
    widget->setLocalZOrder(9);
    widget->setColor(Color3B(1, 2, 3));
    widget->setFlippedX(true);
    widget->setFlippedY(true);
    widget->setAnchorPoint(Vec2(0.2f, 0.3f));
    widget->setOpacity(100);
    widget->setVisible(false);

    readJson("{}", widget);

    EXPECT_EQ(widget->getSizeType(), Widget::SizeType::ABSOLUTE);
    EXPECT_EQ(widget->getPositionType(), Widget::PositionType::ABSOLUTE);
    EXPECT_EQ(xy(widget->getSizePercent()), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(xy(widget->getPositionPercent()), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(wh(widget->getContentSize()), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(widget->getTag(), 0);
    EXPECT_EQ(widget->getActionTag(), 0);
    EXPECT_FALSE(widget->isTouchEnabled());
    EXPECT_EQ(widget->getName(), "default");
    EXPECT_EQ(xy(widget->getPosition()), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(widget->getScaleX(), 1.0f);
    EXPECT_EQ(widget->getScaleY(), 1.0f);
    EXPECT_EQ(widget->getRotation(), 0.0f);
    EXPECT_EQ(widget->getLocalZOrder(), 0);
    EXPECT_EQ(widget->getColor(), Color3B(255, 255, 255));
    EXPECT_FALSE(widget->isFlippedX());
    EXPECT_FALSE(widget->isFlippedY());
    // Options that are not applied when absent.
    EXPECT_EQ(xy(widget->getAnchorPoint()), std::make_pair(0.2f, 0.3f));
    EXPECT_EQ(widget->getOpacity(), 100);
    EXPECT_FALSE(widget->isVisible());
    EXPECT_FALSE(widget->isIgnoreSize());
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);
}

TEST_F(WidgetReaderOptions, JsonOptionsAsWritten) {
    EXPECT_EQ(wh(readJson(R"({"adaptScreen": true, "width": 10, "height": 10})")->getContentSize()),
              std::make_pair(480.0f, 320.0f));

    auto* anchored = StudioProbeWidget::create();
    anchored->setAnchorPoint(Vec2(0.2f, 0.3f));
    EXPECT_EQ(xy(readJson(R"({"anchorPointX": 0})", anchored)->getAnchorPoint()), std::make_pair(0.0f, 0.3f));
    EXPECT_EQ(xy(readJson(R"({"anchorPointY": 1})", anchored)->getAnchorPoint()), std::make_pair(0.0f, 1.0f));

    // Channels and opacity keep their low 8 bits.
    Widget* coloured = readJson(R"({"colorR": 256, "colorG": 300, "opacity": 257, "flipX": true})");
    EXPECT_EQ(coloured->getColor(), Color3B(0, 44, 255));
    EXPECT_EQ(coloured->getOpacity(), 1);
    EXPECT_TRUE(coloured->isFlippedX());

    Widget* linear = readJson(R"({"layoutParameter": {"type": 1, "gravity": 3, "marginTop": 4}})");
    auto* rule = dynamic_cast<LinearLayoutParameter*>(linear->getLayoutParameter());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->getGravity(), LinearLayoutParameter::LinearGravity(3));
    const lumo2d::ui::Margin& margin = rule->getMargin();
    EXPECT_EQ((std::vector<float>{margin.left, margin.top, margin.right, margin.bottom}),
              (std::vector<float>{0, 4, 0, 0}));

    Widget* relative = readJson(R"({"layoutParameter": {"type": 2, "relativeName": "r", "align": 4}})");
    auto* relativeRule = dynamic_cast<RelativeLayoutParameter*>(relative->getLayoutParameter());
    ASSERT_NE(relativeRule, nullptr);
    EXPECT_EQ(relativeRule->getRelativeName(), "r");
    EXPECT_EQ(relativeRule->getRelativeToWidgetName(), "");
    EXPECT_EQ(relativeRule->getAlign(), RelativeLayoutParameter::RelativeAlign(4));
    EXPECT_EQ(readJson(R"({"layoutParameter": {"type": 3}})")->getLayoutParameter(), nullptr);
}

TEST_F(WidgetReaderOptions, BinaryOptionsApplyWhatTheNodeCarries) {
    ASSERT_TRUE(file.bound());
    // Booleans are true only for the text of the integer 1.
    auto* touchable = StudioProbeWidget::create();
    EXPECT_TRUE(readBinary(0, touchable)->isTouchEnabled());
    EXPECT_FALSE(readBinary(1, touchable)->isTouchEnabled());

    // The stored position is applied after the percents.
    Widget* placed = readBinary(2);
    EXPECT_EQ(placed->getPositionType(), Widget::PositionType::PERCENT);
    EXPECT_EQ(xy(placed->getPosition()), std::make_pair(7.0f, 9.0f));
    EXPECT_EQ(xy(placed->getPositionPercent()), std::make_pair(0.5f, 0.25f));

    // A widget that ignores size keeps its renderer's.
    Widget* ignoring = readBinary(3);
    EXPECT_EQ(wh(ignoring->getContentSize()), std::make_pair(100.0f, 40.0f));
    EXPECT_EQ(wh(ignoring->getCustomSize()), std::make_pair(100.0f, 40.0f));

    // The next node without a width does not take the one read before it; an empty name is
    // "default".
    EXPECT_EQ(readBinary(4)->getName(), "default");
    Widget* next = readBinary(5);
    EXPECT_EQ(wh(next->getContentSize()), std::make_pair(0.0f, 5.0f));
    EXPECT_EQ(next->getTag(), 12);
    EXPECT_EQ(next->getActionTag(), 13);
    EXPECT_EQ(next->getScaleX(), 2.0f);
    EXPECT_EQ(next->getRotation(), 90.0f);
    EXPECT_EQ(next->getLocalZOrder(), 3);
    EXPECT_FALSE(next->isVisible());
    // Colour is set white and the opacity and anchor stay as they were.
    auto* tinted = StudioProbeWidget::create();
    tinted->setColor(Color3B(1, 2, 3));
    tinted->setOpacity(7);
    tinted->setAnchorPoint(Vec2(0.25f, 0.75f));
    readBinary(5, tinted);
    EXPECT_EQ(tinted->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(tinted->getOpacity(), 7);
    EXPECT_EQ(xy(tinted->getAnchorPoint()), std::make_pair(0.25f, 0.75f));

    // Integers read their leading digits and saturate at the int range.
    Widget* large = readBinary(9);
    EXPECT_EQ(large->getTag(), INT_MAX);
    EXPECT_EQ(large->getLocalZOrder(), INT_MIN);
    EXPECT_EQ(large->getActionTag(), 12);
}

// Pairs of nodes read one after the other by one reader: the second lacks what the first carried,
// or carries the same attributes in another order.
TEST_F(WidgetReaderOptions, EachBinaryNodeStartsFromItsOwnDefaults) {
    BoundUib nodes{uibTwin("node-defaults")};
    ASSERT_TRUE(nodes.bound());
    auto read = [&nodes](WidgetReader* with, int node, Widget* widget) {
        with->setPropsFromBinary(widget, nodes.get(), nodes.at({"nodes", "#" + std::to_string(node)}));
        return widget;
    };

    read(reader, 0, StudioProbeWidget::create());
    Widget* second = read(reader, 1, StudioProbeWidget::create());
    EXPECT_EQ(wh(second->getContentSize()), std::make_pair(0.0f, 5.0f));
    EXPECT_EQ(xy(second->getSizePercent()), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(xy(second->getPositionPercent()), std::make_pair(0.0f, 0.0f));

    LayoutReader* panels = LayoutReader::getInstance();
    EXPECT_EQ(wh(read(panels, 2, lumo2d::ui::Layout::create())->getContentSize()), std::make_pair(480.0f, 320.0f));
    EXPECT_EQ(wh(read(panels, 3, lumo2d::ui::Layout::create())->getContentSize()), std::make_pair(10.0f, 10.0f));

    // The limit cuts the text whether it comes before or after it.
    for (int node : {4, 5, 6}) {
        auto* field = lumo2d::ui::TextField::create();
        read(TextFieldReader::getInstance(), node, field);
        auto* renderer = dynamic_cast<lumo2d::ui::UILMTextField*>(field->getVirtualRenderer());
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->getString(), "abcd") << node;
    }
}

TEST_F(WidgetReaderOptions, BinaryLayoutParametersAndResources) {
    ASSERT_TRUE(file.bound());
    auto* rule = dynamic_cast<RelativeLayoutParameter*>(readBinary(6)->getLayoutParameter());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->getRelativeName(), "r");
    EXPECT_EQ(rule->getRelativeToWidgetName(), "t");
    EXPECT_EQ(rule->getAlign(), RelativeLayoutParameter::RelativeAlign(4));
    EXPECT_EQ(rule->getMargin().bottom, 6.0f);
    EXPECT_EQ(readBinary(7)->getLayoutParameter(), nullptr);

    const std::string folder = GUIReader::getInstance()->getFilePath();
    const UibNode* shortName = file.at({"nodes", "#8", "short"});
    const UibNode* longName = file.at({"nodes", "#8", "long"});
    ASSERT_NE(shortName, nullptr);
    ASSERT_NE(longName, nullptr);
    EXPECT_EQ(reader->getResourcePathFromBinary(file.get(), shortName, 0), "");
    EXPECT_EQ(reader->getResourcePathFromBinary(file.get(), longName, 0), folder + "ab.png");
    EXPECT_EQ(reader->getResourcePathFromBinary(file.get(), longName, 1), "ab.png");
    EXPECT_EQ(reader->getResourcePathFromBinary(file.get(), longName, 3), "");
}

}  // namespace
}  // namespace lumostudio
