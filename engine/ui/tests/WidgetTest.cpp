// The widget's defaults, percent sizes and positions, layout rules, cloning, the search by action
// tag and making classes by name.

#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/ObjectFactory.h"
#include "engine/ui/WidgetFinder.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lumo2d::ui {
namespace {

using testing::wh;
using testing::xy;
using Pair = std::pair<float, float>;

class WidgetTest : public testing::WidgetFixture {
protected:
    // Switches off the renderer-driven size first: a fresh widget has isIgnoreSize() true, and
    // while that holds setContentSize only records a custom size and the content size stays the
    // renderer's.
    Widget* sizedWidget(float width, float height) {
        Widget* widget = Widget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(Size(width, height));
        return widget;
    }
};

// A layout rule of any type, made with one reference that the test owns.
class Rule : public LayoutParameter {
public:
    // Not autoreleased, unlike Widget::create, so a test can compare exact reference counts and
    // has to call release itself.
    static Rule* make(Type type) { return new Rule(type); }

protected:
    explicit Rule(Type type) : LayoutParameter(type) {}
    // Passes the type on, because a widget files its rules by type and a copy of another type
    // would land in the wrong place. The reference from make goes to the autorelease pool, so the
    // caller of the clone has nothing to release.
    LayoutParameter* createCloneInstance() override {
        return static_cast<LayoutParameter*>(make(m_layoutParameterType)->autorelease());
    }
};

// A widget whose renderer is always 40 x 20.
class FixedRendererWidget : public Widget {
public:
    static FixedRendererWidget* create() {
        auto* widget = new FixedRendererWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    // Differs from the 100 x 100 set in the test below, so a result shows which of the two sizes
    // the widget took.
    Size getVirtualRendererSize() const override { return Size(40, 20); }
};

TEST_F(WidgetTest, AFreshWidget) {
    Widget* widget = Widget::create();
    EXPECT_EQ(xy(widget->getAnchorPoint()), Pair(0.5f, 0.5f));
    EXPECT_TRUE(widget->isIgnoreSize());
    EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::NORMAL);
    EXPECT_FALSE(widget->isTouchEnabled());
    EXPECT_TRUE(widget->isFocusEnabled());
    EXPECT_EQ(widget->getActionTag(), 0);
    EXPECT_EQ(wh(widget->getContentSize()), Pair(0, 0));
    EXPECT_EQ(widget->getDescription(), "Widget");
    EXPECT_TRUE(widget->isCascadeColorEnabled());
    EXPECT_TRUE(widget->isCascadeOpacityEnabled());
}

// One row of the percent test. beforeEnter prepares the child while it has no parent, whileRunning
// acts after it has joined the running parent and may be null, and the four pairs are the child's
// state after both. The pairs are compared exactly, which works because values such as 0.5 and
// 0.25 have exact float forms.
struct SizeCase {
    const char* name;
    std::function<void(Widget* child)> beforeEnter;
    std::function<void(Widget* parent, Widget* child)> whileRunning;
    Pair size;
    Pair sizePercent;
    Pair position;
    Pair positionPercent;
};

TEST_F(WidgetTest, PercentsAgainstARunningWidgetParentOf200By100) {
    auto percentSize = [](Widget* child) {
        child->ignoreContentAdaptWithSize(false);
        child->setSizeType(Widget::SizeType::PERCENT);
        child->setSizePercent(Vec2(0.5f, 0.25f));
    };
    // Uses the same numbers for size and position, so both are expected to give the share (0.25,
    // 0.5).
    auto absoluteSize = [](Widget* child) {
        child->ignoreContentAdaptWithSize(false);
        child->setContentSize(Size(50, 50));
        child->setPosition(Vec2(50, 50));
    };
    // Growing the parent to 400 x 100 makes the half width 200 and leaves the height at 25. With a
    // zero width the size share becomes 0 in x only and keeps 0.5 in y, while the position share
    // drops to 0 on both axes, although the height is still 100.
    const std::vector<SizeCase> cases = {
        {"percent size on enter", percentSize, nullptr, {100, 25}, {0.5f, 0.25f}, {0, 0}, {0, 0}},
        {"percent size after the parent grows",
         percentSize,
         [](Widget* parent, Widget*) { parent->setContentSize(Size(400, 100)); },
         {200, 25},
         {0.5f, 0.25f},
         {0, 0},
         {0, 0}},
        {"absolute size gives its share", absoluteSize, nullptr, {50, 50}, {0.25f, 0.5f}, {50, 50}, {0.25f, 0.5f}},
        {"no share of a zero width",
         absoluteSize,
         [](Widget* parent, Widget*) { parent->setContentSize(Size(0, 100)); },
         {50, 50},
         {0, 0.5f},
         {50, 50},
         {0, 0}},
        {"a stored position percent moves on enter",
         [](Widget* child) {
             // The percent is set while the position type is still the default, so it is stored
             // and the position stays at the origin. Only after the type is PERCENT does entering
             // the parent move the child to (200 * 0.5, 100 * 0.25) = (100, 25).
             child->setPositionPercent(Vec2(0.5f, 0.25f));
             EXPECT_EQ(xy(child->getPosition()), Pair(0, 0));
             child->setPositionType(Widget::PositionType::PERCENT);
         },
         nullptr,
         {0, 0},
         {0, 0},
         {100, 25},
         {0.5f, 0.25f}},
        {"no share of a 0x0 parent's position",
         absoluteSize,
         [](Widget* parent, Widget* child) {
             // The qualified call skips the widget's own override, so the child's size share keeps
             // the (0.25, 0.5) worked out at 200 x 100. The setPosition that follows computes a
             // new position share against the 0 x 0 parent and has to give 0 instead of dividing
             // by zero.
             parent->Node::setContentSize(Size::ZERO);  // without telling the child
             child->setPosition(Vec2(10, 10));
         },
         {50, 50},
         {0.25f, 0.5f},
         {10, 10},
         {0, 0}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The parent joins the scene before the child is added, so addChild below makes the child
        // enter at once and resolves its percents.
        Widget* parent = sizedWidget(200, 100);
        scene->addChild(parent);
        Widget* child = Widget::create();
        c.beforeEnter(child);
        parent->addChild(child);
        // Rows without a running step hold an empty std::function, which would throw if called.
        if (c.whileRunning) {
            c.whileRunning(parent, child);
        }
        EXPECT_EQ(wh(child->getContentSize()), c.size);
        EXPECT_EQ(xy(child->getSizePercent()), c.sizePercent);
        EXPECT_EQ(xy(child->getPosition()), c.position);
        EXPECT_EQ(xy(child->getPositionPercent()), c.positionPercent);
        parent->removeFromParent();
    }
}

// The requested 100 x 100 is kept as the custom size while the renderer's 40 x 20 is in force. The
// anchor point in points follows the size in force: half of 40 x 20 is (20, 10).
TEST_F(WidgetTest, IgnoringTheSizeKeepsTheRenderersSizeAndAnchorsOnIt) {
    FixedRendererWidget* widget = FixedRendererWidget::create();
    widget->setContentSize(Size(100, 100));
    EXPECT_EQ(wh(widget->getContentSize()), Pair(40, 20));
    EXPECT_EQ(xy(widget->getAnchorPointInPoints()), Pair(20, 10));
    EXPECT_EQ(wh(widget->getCustomSize()), Pair(100, 100));

    // The custom size comes back without a second setContentSize, and the anchor moves with it to
    // (50, 50).
    widget->ignoreContentAdaptWithSize(false);
    EXPECT_EQ(wh(widget->getContentSize()), Pair(100, 100));
    EXPECT_EQ(xy(widget->getAnchorPointInPoints()), Pair(50, 50));
}

// Follows ownership through reference counts: the test holds one reference to each rule and the
// widget holds one more for as long as it keeps that rule.
TEST_F(WidgetTest, KeepsOneLayoutRulePerTypeAndUsesTheLastSet) {
    Widget* widget = Widget::create();
    widget->setLayoutParameter(nullptr);
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);

    Rule* first = Rule::make(LayoutParameter::Type::LINEAR);
    Rule* second = Rule::make(LayoutParameter::Type::LINEAR);
    Rule* relative = Rule::make(LayoutParameter::Type::RELATIVE);
    widget->setLayoutParameter(first);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    // Same type as the first, so it takes that rule's place and the widget's reference to the
    // first is dropped: 2 goes back to 1.
    widget->setLayoutParameter(second);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(widget->getLayoutParameter(), second);

    second->release();  // the widget holds the last reference
    // Setting the rule that is already held must not free it. A setter that let go of the old rule
    // before taking the new one would destroy the object here, as the widget's reference is the
    // only one left.
    widget->setLayoutParameter(second);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    EXPECT_EQ(widget->getLayoutParameter(), second);

    // Another type does not push out the linear rule: its count stays 1, held by the widget, and
    // only the rule reported as current changes.
    widget->setLayoutParameter(relative);
    EXPECT_EQ(widget->getLayoutParameter(), relative);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    widget->setLayoutParameter(second);
    EXPECT_EQ(widget->getLayoutParameter(), second);
    // The test's reference to the second rule was given up earlier, so only these two are left to
    // release.
    first->release();
    relative->release();
}

// Gives the model values unlike a fresh widget's, so that a property the clone misses shows up as
// a default.
TEST_F(WidgetTest, AClonedWidgetCopiesItsPropertiesAndWidgetChildren) {
    Widget* model = sizedWidget(60, 40);
    model->setEnabled(false);
    model->setVisible(false);
    model->setBright(false);
    model->setTouchEnabled(true);
    model->setLocalZOrder(3);
    model->setTag(7);
    model->setName("model");
    model->setActionTag(42);
    // The model has no parent, so percents and absolute values do not recompute each other. The
    // clone has to carry over the percent (0.25, 0.75) and the position (30, 20) separately.
    model->setSizeType(Widget::SizeType::PERCENT);
    model->setSizePercent(Vec2(0.5f, 0.25f));
    model->setPositionType(Widget::PositionType::PERCENT);
    model->setPositionPercent(Vec2(0.25f, 0.75f));
    model->setPosition(Vec2(30, 20));
    model->setAnchorPoint(Vec2(0.25f, 0.75f));
    model->setScaleX(2);
    model->setScaleY(3);
    model->setRotationSkewX(10);
    model->setRotationSkewY(20);
    model->setFlippedX(true);
    model->setColor(Color3B(10, 20, 30));
    model->setOpacity(128);
    model->setFocusEnabled(false);
    int calls = 0;
    model->addTouchEventListener([&calls](Ref*, Widget::TouchEventType) { ++calls; });
    Widget* first = Widget::create();
    first->setName("first");
    Widget* second = Widget::create();
    second->setName("second");
    model->addChild(first);
    // A plain node among the widgets: the clone is expected to have two children, not three,
    // because only widget children are copied.
    model->addChild(Node::create());
    model->addChild(second, 5);
    Rule* relative = Rule::make(LayoutParameter::Type::RELATIVE);
    Rule* linear = Rule::make(LayoutParameter::Type::LINEAR);
    model->setLayoutParameter(relative);
    model->setLayoutParameter(linear);
    EventDispatcher* dispatcher = director->getEventDispatcher();
    // Counted after the model's own touch listener is in place, so the one extra listener found
    // later belongs to the clone.
    const size_t touchListeners = dispatcher->getListenerCount(EventListenerTouchOneByOne::LISTENER_ID);

    Widget* copy = model->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(copy->isVisible());
    EXPECT_FALSE(copy->isBright());
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_EQ(dispatcher->getListenerCount(EventListenerTouchOneByOne::LISTENER_ID), touchListeners + 1);
    EXPECT_EQ(copy->getLocalZOrder(), 3);
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getName(), "model");
    EXPECT_EQ(copy->getActionTag(), 42);
    EXPECT_FALSE(copy->isIgnoreSize());
    EXPECT_EQ(wh(copy->getContentSize()), Pair(60, 40));
    EXPECT_EQ(wh(copy->getCustomSize()), Pair(60, 40));
    EXPECT_EQ(copy->getSizeType(), Widget::SizeType::PERCENT);
    EXPECT_EQ(xy(copy->getSizePercent()), Pair(0.5f, 0.25f));
    EXPECT_EQ(copy->getPositionType(), Widget::PositionType::PERCENT);
    EXPECT_EQ(xy(copy->getPositionPercent()), Pair(0.25f, 0.75f));
    EXPECT_EQ(xy(copy->getPosition()), Pair(30, 20));
    EXPECT_EQ(xy(copy->getAnchorPoint()), Pair(0.25f, 0.75f));
    EXPECT_EQ(Pair(copy->getScaleX(), copy->getScaleY()), Pair(2, 3));
    EXPECT_EQ(Pair(copy->getRotationSkewX(), copy->getRotationSkewY()), Pair(10, 20));
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_FALSE(copy->isFlippedY());
    EXPECT_EQ(copy->getColor().g, 20);
    EXPECT_EQ(copy->getOpacity(), 128);
    EXPECT_FALSE(copy->isFocusEnabled());
    // The clone gets a rule object of its own, of the type set last on the model, not a shared
    // pointer to the model's rule.
    LayoutParameter* rule = copy->getLayoutParameter();
    ASSERT_NE(rule, nullptr);
    EXPECT_NE(rule, linear);
    EXPECT_EQ(rule->getLayoutType(), LayoutParameter::Type::LINEAR);

    ASSERT_EQ(copy->getChildren().size(), 2u);
    std::vector<std::string> children;
    for (Node* child : copy->getChildren()) {
        EXPECT_NE(dynamic_cast<Widget*>(child), nullptr);
        EXPECT_TRUE(child != first && child != second);
        // Name and z order go into one string, so a single comparison checks the order of the
        // children as well as the z of 5 given to the second.
        children.push_back(child->getName() + " z" + std::to_string(child->getLocalZOrder()));
    }
    EXPECT_THAT(children, ::testing::ElementsAre("first z0", "second z5"));
    linear->release();
    relative->release();
}

// Runs both orders because a clone that picked its current rule by the order of the types, not by
// the last one set, would still pass one of them.
TEST_F(WidgetTest, AClonedWidgetUsesTheModelsRuleWhateverOrderTheyWereSetIn) {
    using Type = LayoutParameter::Type;
    for (auto order : {std::pair{Type::LINEAR, Type::RELATIVE}, std::pair{Type::RELATIVE, Type::LINEAR}}) {
        Widget* model = Widget::create();
        for (Type type : {order.first, order.second}) {
            Rule* rule = Rule::make(type);
            model->setLayoutParameter(rule);
            // Leaves the model as the rule's only owner.
            rule->release();
        }
        Widget* copy = model->clone();
        ASSERT_NE(copy->getLayoutParameter(), nullptr);
        EXPECT_EQ(copy->getLayoutParameter()->getLayoutType(), order.second);
    }
}

// The tree is root 5 with the children outer 0, later 7 and a plain node; deep 7 sits under outer
// and hidden 9 under the plain node.
TEST_F(WidgetTest, FindsByActionTagTheRootThenTheFirstWidgetDepthFirst) {
    auto tagged = [](int tag) {
        Widget* widget = Widget::create();
        widget->setActionTag(tag);
        return widget;
    };
    Widget* root = tagged(5);
    Widget* outer = tagged(0);
    Widget* deep = tagged(7);
    Widget* later = tagged(7);
    Node* plain = Node::create();
    Widget* hidden = tagged(9);
    root->addChild(outer);
    outer->addChild(deep);
    root->addChild(later);
    root->addChild(plain);
    plain->addChild(hidden);

    EXPECT_EQ(WidgetFinder::findByActionTag(root, 5), root);
    // The whole branch under outer is searched before later is reached, so deep wins although
    // later is closer to the root.
    EXPECT_EQ(WidgetFinder::findByActionTag(root, 7), deep);
    // The search does not go through plain nodes, so a widget below one is not found even though
    // its tag matches.
    EXPECT_EQ(WidgetFinder::findByActionTag(root, 9), nullptr);
    EXPECT_EQ(WidgetFinder::findByActionTag(nullptr, 0), nullptr);
}

// The two probe names are registered by static objects in UiLinkProbe.cpp. No symbol of that file
// is used here, so the test also shows that the linker kept it.
TEST_F(WidgetTest, ClassesRegisteredByNameAreMadeThroughTheFactory) {
    ObjectFactory* factory = ObjectFactory::getInstance();
    Ref* made = factory->createObject("UiProbeWidget");
    auto* widget = dynamic_cast<Widget*>(made);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->getDescription(), "ProbeWidget");
    // The one reference belongs to the autorelease pool; a caller that wants to keep the object
    // has to retain it.
    EXPECT_EQ(made->getReferenceCount(), 1u);
    EXPECT_NE(factory->createObject("UiProbeWidget"), made);

    Ref* reader = factory->createObject("UiProbeReader");
    ASSERT_NE(reader, nullptr);
    // The reader is made through getInstance, so the factory returns the same object again, while
    // the widget above is a new one on each call.
    EXPECT_EQ(factory->createObject("UiProbeReader"), reader);

    EXPECT_EQ(factory->createObject("Widget"), nullptr);
}

}  // namespace
}  // namespace lumo2d::ui
