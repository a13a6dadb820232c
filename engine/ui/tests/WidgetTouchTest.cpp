// Touches on widgets, step by step through the finger: which events each widget reports, what its
// widget ancestors see, and when the pressed look is on.

#include "engine/ui/tests/WidgetFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumo2d::ui {
namespace {

using Log = std::vector<std::string>;

// The enum value is the index, so the table must keep the order in which TouchEventType declares
// its events and grow with it.
std::string nameOf(Widget::TouchEventType type) {
    static const char* const names[] = {"BEGAN", "MOVED", "ENDED", "CANCELED"};
    return names[static_cast<int>(type)];
}

// A named widget of a given size that logs "<name> <event>" for its own touch events and
// "<name> sees <event> of <sender>" for those it intercepts; it clips when told to.
class LoggingWidget : public Widget {
public:
    // The listener and the widget both keep the raw log pointer, so the log has to outlive the
    // widget.
    static LoggingWidget* create(Log* log, const std::string& name, Size size, Vec2 position) {
        auto* widget = new LoggingWidget(log);
        widget->init();
        widget->autorelease();
        widget->setName(name);
        widget->ignoreContentAdaptWithSize(false);
        widget->setContentSize(size);
        widget->setPosition(position);
        widget->addTouchEventListener(
            [log, name](Ref*, TouchEventType type) { log->push_back(name + " " + nameOf(type)); });
        return widget;
    }

    // Writes its line before calling the base, and the expected logs rely on the resulting order:
    // the nearest ancestor first, then the outer one, and the sender's own event last.
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override {
        m_log->push_back(getName() + " sees " + nameOf(type) + " of " + sender->getName());
        Widget::interceptTouchEvent(type, sender, touch);
    }
    bool isClippingEnabled() const override { return clipping; }

    bool clipping = false;

private:
    explicit LoggingWidget(Log* log) : m_log(log) {}
    Log* m_log;
};

// One finger action and what must hold right after it. For UP the point is only for the reader,
// since the finger lifts wherever it last was. The reported lines cover this step alone, and an
// empty list means that no widget may log anything.
struct Step {
    enum What { DOWN, MOVE, UP } what;
    Vec2 at;
    Log reported;
    bool highlighted;
};

// The widgets come from a function, not a ready pointer, because play empties the scene before
// each case and they must be made after that.
struct TouchCase {
    const char* name;
    std::function<LoggingWidget*()> build;  // returns the widget whose look is checked
    std::vector<Step> steps;
};

// Widgets on a running 480 x 320 scene and the gestures played on them, for either fixture.
class TouchBench {
public:
    // The first point is the centre of the screen and of the button; the second lies beyond the
    // button, which spans 190 to 290 across and 110 to 210 up.
    static constexpr Vec2 kInside{240, 160};
    static constexpr Vec2 kOutside{400, 300};

    explicit TouchBench(Scene* scene) : m_scene(scene) {}

    // A touch-enabled 100 x 100 button centred at (240, 160) of the screen, under `parent`.
    LoggingWidget* button(Node* parent, Vec2 position = kInside) {
        LoggingWidget* widget = LoggingWidget::create(&log, "button", Size(100, 100), position);
        widget->setTouchEnabled(true);
        // Z order 1 puts the button in front of siblings added at 0.
        parent->addChild(widget, 1);
        return widget;
    }
    // A widget the size of the screen, so that its children are placed in screen points.
    LoggingWidget* panel(Node* parent, const std::string& name) {
        // Centred on the screen at full size, its lower left corner falls on (0, 0), so a child at
        // (240, 160) is at that same screen point. Touch stays disabled, so a panel only logs what
        // it intercepts.
        LoggingWidget* widget = LoggingWidget::create(&log, name, Size(480, 320), kInside);
        parent->addChild(widget);
        return widget;
    }

    std::vector<TouchCase> gestureCases();
    // Builds each case on an empty scene and plays its steps with the finger.
    void play(testing::Finger& finger);

    // Widgets hold this member's address, so the bench must not be moved or destroyed while they
    // can still log.
    Log log;

private:
    Scene* m_scene;
};

// The build functions copy the scene pointer and reach the log through this, so the cases are
// valid only while the bench lives.
std::vector<TouchCase> TouchBench::gestureCases() {
    Scene* scene = m_scene;
    const Vec2 in = kInside;
    const Vec2 out = kOutside;
    // A touch stays with the widget it began on: moving out still reports MOVED and only turns the
    // pressed look off, and the place of the lift decides between ENDED and CANCELED. The edges
    // count as inside, so the corners (190, 110) and (290, 210) of the button both hit.
    return {
        {"out, then lifted: cancelled",
         [=, this] { return button(scene); },
         {{Step::DOWN, in, {"button BEGAN"}, true},
          {Step::MOVE, out, {"button MOVED"}, false},
          {Step::UP, out, {"button CANCELED"}, false}}},
        {"out and back in, then lifted: ended",
         [=, this] { return button(scene); },
         {{Step::DOWN, in, {"button BEGAN"}, true},
          {Step::MOVE, out, {"button MOVED"}, false},
          {Step::MOVE, in, {"button MOVED"}, true},
          {Step::UP, in, {"button ENDED"}, false}}},
        {"the edges hit",
         [=, this] { return button(scene); },
         {{Step::DOWN, {190, 110}, {"button BEGAN"}, true},
          {Step::MOVE, {290, 210}, {"button MOVED"}, true},
          {Step::UP, {290, 210}, {"button ENDED"}, false}}},
        {"a disabled widget parent",
         [=, this] {
             // The button itself is enabled; its disabled parent alone keeps it from reacting.
             LoggingWidget* parent = panel(scene, "panel");
             parent->setEnabled(false);
             return button(parent);
         },
         {{Step::DOWN, in, {}, false}, {Step::UP, in, {}, false}}},
        {"a disabled widget above plain nodes",
         [=, this] {
             // The disabled widget is a grandparent here, so the check has to climb past the plain
             // node and not stop at the direct parent.
             LoggingWidget* top = panel(scene, "panel");
             top->setEnabled(false);
             Node* plain = Node::create();
             top->addChild(plain);
             return button(plain);
         },
         {{Step::DOWN, in, {}, false}, {Step::UP, in, {}, false}}},
        {"an invisible plain ancestor",
         [=, this] {
             // The panel and the button are visible themselves; the hidden node above them is
             // enough to block the touch.
             Node* plain = Node::create();
             plain->setVisible(false);
             scene->addChild(plain);
             return button(panel(plain, "panel"));
         },
         {{Step::DOWN, in, {}, false}, {Step::UP, in, {}, false}}},
        {"the front widget keeps its touch",
         [=, this] {
             // Covers the same square as the button and also takes touches, so its absence from
             // the log shows that the front widget kept the touch to itself.
             LoggingWidget* behind = LoggingWidget::create(&log, "behind", Size(100, 100), kInside);
             behind->setTouchEnabled(true);
             scene->addChild(behind, 0);
             return button(scene);
         },
         {{Step::DOWN, in, {"button BEGAN"}, true}, {Step::UP, in, {"button ENDED"}, false}}},
        {"the widget parents see their child's events",
         [=, this] { return button(panel(panel(scene, "outer"), "inner")); },
         {{Step::DOWN, in, {"inner sees BEGAN of button", "outer sees BEGAN of button", "button BEGAN"}, true},
          {Step::MOVE, out, {"inner sees MOVED of button", "outer sees MOVED of button", "button MOVED"}, false},
          {Step::MOVE, in, {"inner sees MOVED of button", "outer sees MOVED of button", "button MOVED"}, true},
          {Step::UP, in, {"inner sees ENDED of button", "outer sees ENDED of button", "button ENDED"}, false}}},
        {"outside a clipping panel",
         [=, this] {
             // The panel spans (190, 110) to (290, 210). The button is centred on its top right
             // corner and spans (240, 160) to (340, 260). So (320, 240) is on the button but
             // clipped away, while (260, 180) is on both. The last move returns to the clipped
             // point and keeps the pressed look: clipping decides where a touch may begin, not
             // whether it is still inside.
             LoggingWidget* clip = LoggingWidget::create(&log, "clip", Size(100, 100), kInside);
             clip->clipping = true;
             scene->addChild(clip);
             return button(clip, Vec2(100, 100));  // overlaps the panel's top right quarter
         },
         {{Step::DOWN, {320, 240}, {}, false},
          {Step::UP, {320, 240}, {}, false},
          {Step::DOWN, {260, 180}, {"clip sees BEGAN of button", "button BEGAN"}, true},
          {Step::MOVE, {320, 240}, {"clip sees MOVED of button", "button MOVED"}, true}}},
        {"outside a panel that does not clip",
         [=, this] {
             // The same layout with clipping left off, where (320, 240) does start a touch.
             LoggingWidget* clip = LoggingWidget::create(&log, "clip", Size(100, 100), kInside);
             scene->addChild(clip);
             return button(clip, Vec2(100, 100));
         },
         {{Step::DOWN, {320, 240}, {"clip sees BEGAN of button", "button BEGAN"}, true}}},
    };
}

void TouchBench::play(testing::Finger& finger) {
    for (const TouchCase& c : gestureCases()) {
        SCOPED_TRACE(c.name);
        m_scene->removeAllChildren();
        LoggingWidget* touched = c.build();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            // Emptied before each action, so the comparison below sees only this step's events and
            // an extra one fails as surely as a missing one.
            log.clear();
            switch (step.what) {
                case Step::DOWN:
                    finger.down(step.at);
                    break;
                case Step::MOVE:
                    finger.move(step.at);
                    break;
                case Step::UP:
                    finger.up();
                    break;
            }
            EXPECT_EQ(log, step.reported);
            EXPECT_EQ(touched->isHighlighted(), step.highlighted);
        }
        finger.cancel();  // ends a touch a case leaves down
    }
}

class WidgetTouch : public testing::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // Needs the scene, which is there only after the base SetUp. That is why the bench is an
        // optional, built in place here and not with the fixture.
        bench.emplace(scene);
    }
    std::optional<TouchBench> bench;
};

class WidgetTouchGl : public testing::WidgetGlFixture {};

TEST_F(WidgetTouch, GesturesReportEventsAndThePressedLookStepByStep) {
    bench->play(finger);
}

// The same gestures from the window's side, through the engine view.
TEST_F(WidgetTouchGl, GesturesReportEventsAndThePressedLookStepByStep) {
    TouchBench bench(scene);
    bench.play(finger);
}

TEST_F(WidgetTouch, ACancelledTouchEndsCancelledWithoutIntercepts) {
    bench->button(bench->panel(scene, "panel"));
    finger.down(TouchBench::kInside);
    // Drops the BEGAN lines of the panel and the button. The panel would log any intercept, so the
    // single line left shows that a cancel goes to the button alone.
    bench->log.clear();
    finger.cancel();
    EXPECT_THAT(bench->log, ::testing::ElementsAre("button CANCELED"));
}

// The old-style target of touch events.
class Target : public Ref {
public:
    explicit Target(Log* log) : m_log(log) {}
    void onTouch(Ref*, Widget::TouchEventType type) { m_log->push_back("target " + nameOf(type)); }

private:
    Log* m_log;
};

TEST_F(WidgetTouch, TheCallbackThenTheTargetHearEvenWhenTheCallbackRemovesTheWidget) {
    LoggingWidget* widget = bench->button(scene);
    // Widgets start with a pool reference; once it is gone, removing the widget from the scene
    // inside the callback gives up its last owner.
    tick();  // the scene holds the only reference
    Log& log = bench->log;
    Target target(&log);
    widget->addTouchEventListener(&target, static_cast<Widget::TouchEventSelector>(&Target::onTouch));
    // Added after the target yet expected first, so the order depends on the kind of listener and
    // not on the order of registration.
    widget->addTouchEventListener([&log](Ref* sender, Widget::TouchEventType type) {
        log.push_back("callback " + nameOf(type));
        if (type == Widget::TouchEventType::ENDED) {
            // The widget loses its parent in the middle of its own event, and the target must
            // still hear ENDED after that.
            static_cast<Widget*>(sender)->removeFromParent();
        }
    });

    finger.down(TouchBench::kInside);
    finger.up();
    EXPECT_THAT(log, ::testing::ElementsAre("callback BEGAN", "target BEGAN", "callback ENDED", "target ENDED"));
    EXPECT_TRUE(scene->getChildren().empty());
}

}  // namespace
}  // namespace lumo2d::ui
