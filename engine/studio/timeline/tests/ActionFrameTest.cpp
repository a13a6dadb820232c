// Key frames build the engine action of their property, wrapped in the ease of their tween type.

#include "engine/2d/EaseBezierAction.h"
#include "engine/2d/MoveTo.h"
#include "engine/2d/Node.h"
#include "engine/2d/RotateBy.h"
#include "engine/2d/RotateTo.h"
#include "engine/base/Easing.h"
#include "engine/studio/timeline/ActionFadeFrame.h"
#include "engine/studio/timeline/ActionMoveFrame.h"
#include "engine/studio/timeline/ActionRotationFrame.h"
#include "engine/studio/timeline/ActionScaleFrame.h"
#include "engine/studio/timeline/ActionTintFrame.h"
#include "engine/ui/tests/WidgetFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lumostudio {
namespace {

using lumo2d::Color3B;
using lumo2d::Node;
using lumo2d::Vec2;

// Drives actions by hand, without a scheduler: starting an action ties it to a node, and one
// update puts it at a chosen progress. That progress is a fraction of the duration, so 0.5 is
// halfway through an action of any length.
class ActionFrames : public lumo2d::ui::testing::WidgetFixture {
protected:
    // Starts the action on a fresh node in the given state and updates it once to t.
    Node* run(lumo2d::ActionInterval* action, float t, const std::function<void(Node*)>& prepare = {}) {
        Node* node = Node::create();
        // The node gets its state before the action starts, so that the action sets out from that
        // state.
        if (prepare) {
            prepare(node);
        }
        action->startWithTarget(node);
        action->update(t);
        return node;
    }

    // Makes a frame of the given type with its ease already set. The defaults, tween type 0 and no
    // parameters, leave the action linear.
    template <class Frame>
    static Frame* frame(int tweenType = 0, const std::vector<float>& parameters = {}) {
        auto* made = new Frame();
        // The reference from new goes to the autorelease pool, so the tests never release their
        // frames themselves.
        made->autorelease();
        made->setEasingType(tweenType);
        made->setEasingParameter(parameters);
        return made;
    }
};

// Runs each action to its end and checks the value it leaves on the node.
TEST_F(ActionFrames, ValueFramesReachTheirTargets) {
    struct Case {
        std::string name;
        std::function<ActionFrame*()> make;
        std::function<void(Node*)> check;
    };
    auto fade = [](int opacity) {
        // The opacity is captured by value, because the frame is made only when the loop below
        // calls the case.
        return [opacity] {
            auto* made = frame<ActionFadeFrame>();
            made->setOpacity(opacity);
            return made;
        };
    };
    auto opacityIs = [](int expected) { return [expected](Node* node) { EXPECT_EQ(node->getOpacity(), expected); }; };
    // Opacity ends up as one byte: 300 leaves 300 - 256 = 44, and -1 leaves 255.
    const std::vector<Case> cases = {
        {"fade 300 keeps its low byte", fade(300), opacityIs(44)},
        {"fade -1", fade(-1), opacityIs(255)},
        {"fade unset", [] { return frame<ActionFadeFrame>(); }, opacityIs(255)},
        {"scale unset", [] { return frame<ActionScaleFrame>(); },
         [](Node* node) {
             EXPECT_EQ(node->getScaleX(), 1.0f);
             EXPECT_EQ(node->getScaleY(), 1.0f);
         }},
        {"tint unset", [] { return frame<ActionTintFrame>(); },
         [](Node* node) { EXPECT_EQ(node->getColor(), Color3B(255, 255, 255)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lumo2d::ActionInterval* action = c.make()->getAction(1.0f);
        ASSERT_NE(action, nullptr);
        // The start state of opacity 0, scale 3 and black differs from every expected result, so
        // an action that did nothing would fail its case.
        c.check(run(action, 1.0f, [](Node* node) {
            node->setOpacity(0);
            node->setScale(3.0f);
            node->setColor(Color3B(0, 0, 0));
        }));
    }
}

// The cases sit on the edges of the tween numbers: -1 and 30 still pick an ease, while -2 and 31
// fall back to the plain move.
TEST_F(ActionFrames, TweenTypesPickTheEase) {
    struct Case {
        std::string name;
        int tweenType;
        std::vector<float> parameters;
        float expectedX;  // of a move from 0 to 100, halfway through
        bool unchanged;   // the plain move comes back
    };
    // Expected positions are 100 times the eased progress at 0.5. For quartic out that is 1 -
    // 0.5^4 = 0.9375, hence 93.75.
    const std::vector<Case> cases = {
        {"linear", 0, {}, 50.0f, true},
        {"below the table", -2, {}, 50.0f, true},
        {"above the table", 31, {}, 50.0f, true},
        {"quartic out", 11, {}, 93.75f, false},
        {"sine in", 1, {}, 100.0f * lumo2d::easing::sineEaseIn(0.5f), false},
        {"bounce in-out", 30, {}, 100.0f * lumo2d::easing::bounceEaseInOut(0.5f), false},
        // The fifth control value is ignored.
        {"Bezier",
         -1,
         {0.1f, 0.2f, 0.3f, 0.4f, 0.5f},
         100.0f * lumo2d::easing::bezierAt(0.1f, 0.2f, 0.3f, 0.4f, 0.5f),
         false},
        {"Bezier short of four values", -1, {0.1f, 0.2f, 0.3f}, 50.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* move = frame<ActionMoveFrame>(c.tweenType, c.parameters);
        move->setPosition(Vec2(100, 0));
        lumo2d::ActionInterval* action = move->getAction(2.0f);
        ASSERT_NE(action, nullptr);
        // An ease must keep the length of the move it wraps, or the frames of a track would drift
        // apart.
        EXPECT_EQ(action->getDuration(), 2.0f);
        // An ease wraps the move in another action type, so the cast succeeds only when the move
        // itself comes back.
        EXPECT_EQ(dynamic_cast<lumo2d::MoveTo*>(action) != nullptr, c.unchanged);
        EXPECT_NEAR(run(action, 0.5f)->getPositionX(), c.expectedX, 1e-4);
    }
    // Only the type of the result matters here. Using the same frame twice shows that the
    // parameters are read on each getAction call, not fixed by the first one.
    auto* bezier = frame<ActionMoveFrame>(-1, {1, 2, 3, 4});
    EXPECT_NE(dynamic_cast<lumo2d::EaseBezierAction*>(bezier->getAction(1.0f)), nullptr);
    bezier->setEasingParameter({});  // empties the control values: linear again
    EXPECT_NE(dynamic_cast<lumo2d::MoveTo*>(bezier->getAction(1.0f)), nullptr);
}

TEST_F(ActionFrames, RotationFromASourceTurnsByThePlainDifference) {
    auto* source = frame<ActionRotationFrame>();
    source->setRotation(350);
    auto* target = frame<ActionRotationFrame>();
    target->setRotation(10);

    lumo2d::ActionInterval* by = target->getAction(1.0f, source);
    ASSERT_NE(dynamic_cast<lumo2d::RotateBy*>(by), nullptr);
    // The fresh node starts at 0, so its final angle is the turn itself: 10 - 350 = -340, not the
    // shorter +20.
    EXPECT_FLOAT_EQ(run(by, 1.0f)->getRotation(), -340.0f);

    // Without a source the same frame turns to its own angle, whatever the frames before it hold.
    lumo2d::ActionInterval* to = target->getAction(1.0f, nullptr);
    ASSERT_NE(dynamic_cast<lumo2d::RotateTo*>(to), nullptr);
    EXPECT_FLOAT_EQ(run(to, 1.0f)->getRotation(), 10.0f);
}

TEST_F(ActionFrames, APlainFrameLogsAndBuildsNothing) {
    auto* plain = frame<ActionFrame>();
    ::testing::internal::CaptureStdout();
    lumo2d::ActionInterval* action = plain->getAction(1.0f);
    // Reading the output also ends the capture, so it comes before the expectations, whose own
    // messages must still reach the console.
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(action, nullptr);
    EXPECT_NE(output.find("Need a definition of <getAction> for ActionFrame"), std::string::npos);
    // Easing a null action gives null again, so a frame that builds nothing does not end up with
    // an empty wrapper.
    EXPECT_EQ(plain->getEasingAction(nullptr), nullptr);
}

}  // namespace
}  // namespace lumostudio
