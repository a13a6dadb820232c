// Widgets in a running scene on Mesa, touched through the engine view's gestures.

#include "engine/ui/tests/WidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace lumo2d::ui {
namespace {

using ::testing::ElementsAre;

class WidgetGl : public testing::WidgetGlFixture {};

TEST_F(WidgetGl, ATouchOnACloneReachesOnlyTheClone) {
    std::vector<Ref*> senders;
    Widget* model = Widget::create();
    model->ignoreContentAdaptWithSize(false);
    model->setContentSize(Size(100, 100));
    model->setPosition(Vec2(120, 160));
    model->setTouchEnabled(true);
    model->addTouchEventListener([&senders](Ref* sender, Widget::TouchEventType) { senders.push_back(sender); });
    scene->addChild(model);
    Widget* copy = model->clone();
    copy->setPosition(Vec2(360, 160));
    scene->addChild(copy);
    tick();

    view.tap(Vec2(360, 160));  // view points, top left: the clone's centre
    EXPECT_THAT(senders, ElementsAre(copy, copy));
    senders.clear();
    view.drag(Vec2(120, 160), Vec2(130, 170));
    EXPECT_THAT(senders, ElementsAre(model, model, model));
}

}  // namespace
}  // namespace lumo2d::ui
