/*
 * Checks how easing actions wrap an inner action: the ease keeps the duration, bends the progress
 * it passes on, and forwards start and stop. Most cases wrap a probe that writes the calls it
 * receives to a shared log, so the bent progress can be read from there. Reversing and cloning
 * build new eases around a reversed or copied inner action, and both have to carry over the
 * parameters of the curve.
 */
#include "engine/2d/EaseBezierAction.h"
#include "engine/2d/EaseCurveAction.h"
#include "engine/2d/MoveBy.h"
#include "engine/2d/RotateTo.h"
#include "engine/2d/tests/ActionFixture.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace lumo2d::testing {

using EaseActionTest = ActionFixture;

TEST_F(EaseActionTest, AnEasedMoveKeepsItsDurationAndPathButNotItsPace) {
    Node* node = makeNode();
    EaseSineIn* ease = EaseSineIn::create(MoveBy::create(2, Vec2(100, 0)));
    EXPECT_EQ(ease->getDuration(), 2.0f);
    ActionManager* manager = Director::getInstance()->getActionManager();
    manager->addAction(ease, node, false);
    // The first update only starts the action, and its time does not count. After one more second
    // the progress is exactly 0.5, and 1 - cos(pi / 4) = 0.2928932 of the 100 units.
    manager->update(1 / 60.0f);
    manager->update(1.0f);
    EXPECT_NEAR(node->getPositionX(), 29.28932f, 1e-4);
    manager->update(1.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);

    // A zero duration is raised to the smallest step above zero, so it can still serve as a
    // divisor.
    EXPECT_EQ(EaseSineIn::create(probe("zero", 0))->getDuration(), FLT_EPSILON);
}

// Each class reverses into the class its curve mirrors, around the inner action's reverse.
TEST_F(EaseActionTest, ReversesPickTheMirroredClass) {
    ActionEase* expo = EaseExponentialIn::create(probe("a"))->reverse();
    EXPECT_NE(dynamic_cast<EaseExponentialOut*>(expo), nullptr);
    EXPECT_NE(dynamic_cast<ProbeAction*>(expo->getInnerAction()), nullptr);
    // This curve is its own counterpart: its reverse is an In again, not an Out.
    EXPECT_NE(dynamic_cast<EaseQuadraticActionIn*>(EaseQuadraticActionIn::create(probe("a"))->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<EaseBounceIn*>(EaseBounceOut::create(probe("a"))->reverse()), nullptr);

    auto* elastic = dynamic_cast<EaseElasticIn*>(EaseElasticOut::create(probe("a"), 0.45f)->reverse());
    ASSERT_NE(elastic, nullptr);
    EXPECT_EQ(elastic->getPeriod(), 0.45f);

    EaseBezierAction* bezier = EaseBezierAction::create(probe("a"));
    bezier->setBezierParameters(0, 0.2f, 0.9f, 1);
    Node* node = makeNode();
    // At 0.25 the curve gives 0.421875 * 0.2 + 0.140625 * 0.9 + 0.015625 = 0.2265625. The reverse
    // takes the four values in opposite order: 0.421875 + 0.421875 * 0.9 + 0.140625 * 0.2 =
    // 0.8296875.
    for (ActionEase* ease : {static_cast<ActionEase*>(bezier), static_cast<ActionEase*>(bezier->reverse())}) {
        ease->startWithTarget(node);
        ease->update(0.25f);
    }
    EXPECT_EQ(log, (CallLog{"a.start", "a.update 0.226562", "a'.start", "a'.update 0.829687"}));
}

TEST_F(EaseActionTest, ClonesKeepTheirPeriod) {
    EaseElasticOut* out = EaseElasticOut::create(probe("a"), 0.45f);
    auto* copy = dynamic_cast<EaseElasticOut*>(out->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPeriod(), 0.45f);
    // The clone has an inner action of its own; a shared one would have its target and progress
    // driven by two eases.
    EXPECT_NE(copy->getInnerAction(), out->getInnerAction());
    EXPECT_EQ(EaseElasticIn::create(probe("b"))->getPeriod(), 0.3f);
}

// Stopping an ease stops its inner action; an ease around nothing, or around what cannot be
// reversed, is not made.
TEST_F(EaseActionTest, StopReachesTheInnerActionAndMissingInnersGiveNull) {
    EaseBackInOut* ease = EaseBackInOut::create(probe("a"));
    ease->startWithTarget(makeNode());
    ease->stop();
    EXPECT_EQ(log, (CallLog{"a.start", "a.stop"}));
    EXPECT_EQ(ease->getInnerAction()->getTarget(), nullptr);

    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
    // RotateTo has no reverse, so the null from the inner action has to travel out through the
    // ease.
    EXPECT_EQ(EaseExponentialIn::create(RotateTo::create(1, 10))->reverse(), nullptr);
    EXPECT_EQ(EaseElasticIn::create(RotateTo::create(1, 10), 0.3f)->reverse(), nullptr);
    EaseBezierAction* bezier = EaseBezierAction::create(RotateTo::create(1, 10));
    EXPECT_EQ(bezier->reverse(), nullptr);
}

}  // namespace lumo2d::testing
