/*
 * Checks how interval actions share progress among their parts and how they turn it into node
 * properties. Probe actions write their start, update and stop calls to the fixture's log, and the
 * sequence and spawn tests compare that log with the order of calls they expect; the other tests
 * mostly read the changed node back. Actions are driven either by hand, with startWithTarget first
 * and then update with a progress from 0 to 1, or through the action manager, whose update takes
 * elapsed seconds instead.
 */
#include "engine/2d/DelayTime.h"
#include "engine/2d/ExtraAction.h"
#include "engine/2d/FadeTo.h"
#include "engine/2d/MoveBy.h"
#include "engine/2d/MoveTo.h"
#include "engine/2d/RotateBy.h"
#include "engine/2d/RotateTo.h"
#include "engine/2d/ScaleTo.h"
#include "engine/2d/Sequence.h"
#include "engine/2d/Spawn.h"
#include "engine/2d/TintTo.h"
#include "engine/2d/tests/ActionFixture.h"

#include <gtest/gtest.h>

namespace lumo2d::testing {

using IntervalActionTest = ActionFixture;

// At t = 0.5 of (1 s, 3 s) the first is finished and stopped, the second started at 1/3.
TEST_F(IntervalActionTest, ASequenceHandsOverAtItsSplit) {
    Node* target = makeNode();
    Sequence* sequence = Sequence::createWithTwoActions(probe("a", 1), probe("b", 3));
    EXPECT_EQ(sequence->getDuration(), 4.0f);
    manager()->addAction(sequence, target, false);
    // The first update after adding only brings the action to progress 0; its 1/60 s is not
    // counted, so the 2 s that follow are exactly half of the 4 s.
    manager()->update(1 / 60.0f);
    // The split lies at 1 / 4 = 0.25, so progress 0.5 gives the second action (0.5 - 0.25) / 0.75
    // = 0.333333.
    manager()->update(2.0f);
    EXPECT_EQ(log, (CallLog{"a.start", "a.update 0", "a.update 1", "a.stop", "b.start", "b.update 0.333333"}));

    // A jump past the first action before it ever ran still starts, finishes and stops it.
    log.clear();
    Sequence* jump = Sequence::createWithTwoActions(probe("a", 1), probe("b", 3));
    jump->startWithTarget(target);
    jump->update(0.5f);
    // The first action was already stopped at the handover, so stopping the sequence reaches only
    // the second.
    jump->stop();
    EXPECT_EQ(log, (CallLog{"a.start", "a.update 1", "a.stop", "b.start", "b.update 0.333333", "b.stop"}));
}

TEST_F(IntervalActionTest, ListsFoldAndASingleActionEndsWithAnExtraAction) {
    // The list ends at the null pointer. A lone action is paired with an ExtraAction that adds no
    // time, hence 2 + 0 seconds.
    Sequence* one = Sequence::create(probe("a", 2), nullptr);
    EXPECT_EQ(one->getDuration(), 2.0f);
    Sequence* three = Sequence::create(probe("a", 1), probe("b", 2), probe("c", 3), nullptr);
    EXPECT_EQ(three->getDuration(), 6.0f);
    EXPECT_EQ(Sequence::create(nullptr), nullptr);
    EXPECT_EQ(Sequence::create(Vector<FiniteTimeAction*>()), nullptr);
    EXPECT_EQ(Spawn::create(Vector<FiniteTimeAction*>()), nullptr);
    EXPECT_TRUE(ExtraAction::create()->isDone());

    Node* target = makeNode();
    one->startWithTarget(target);
    // With a second part of no length the split is at 1, so the last update finishes the probe and
    // also stops it, without a call to stop.
    one->update(1.0f);
    EXPECT_EQ(log, (CallLog{"a.start", "a.update 1", "a.stop"}));
}

// The shorter action of a spawn is followed by a delay; both see the spawn's progress.
TEST_F(IntervalActionTest, ASpawnLastsAsLongAsItsLongerAction) {
    Node* target = makeNode();
    // The shorter action becomes 0.5 s plus a 1.5 s delay, with its split at 0.25. Progress 0.125
    // is therefore 0.125 / 0.25 = 0.5 for it, and by 0.5 it has finished and been stopped.
    Spawn* spawn = Spawn::createWithTwoActions(probe("a", 2), probe("b", 0.5f));
    EXPECT_EQ(spawn->getDuration(), 2.0f);
    spawn->startWithTarget(target);
    spawn->update(0.125f);
    spawn->update(0.5f);
    spawn->stop();
    EXPECT_EQ(log, (CallLog{"a.start", "a.update 0.125", "b.start", "b.update 0.5", "a.update 0.5", "b.update 1",
                            "b.stop", "a.stop"}));
}

TEST_F(IntervalActionTest, RotateToTurnsTheShortWayAndSkewsSeparately) {
    struct Case {
        float start;
        float destination;
        float halfway;
    };
    // The turn is brought to at most half a circle: 350 to 10 is +20 and not -340, so halfway is
    // 360. The start loses its whole turns first: 810 counts as 90, and halfway to 0 is 45.
    for (const Case& c : {Case{350, 10, 360}, Case{-30, 300, -45}, Case{720 + 90, 0, 45}, Case{0, 270, -45}}) {
        Node* node = makeNode();
        node->setRotation(c.start);
        RotateTo* rotate = RotateTo::create(1, c.destination);
        rotate->startWithTarget(node);
        rotate->update(0.5f);
        EXPECT_FLOAT_EQ(node->getRotation(), c.halfway) << c.start << " to " << c.destination;
    }
    Node* skewed = makeNode();
    // Only the Y skew is set, so X runs from 0 to 45 and Y from 90 to 45.
    skewed->setRotationSkewY(90);
    RotateTo* rotate = RotateTo::create(1, 45);
    rotate->startWithTarget(skewed);
    rotate->update(0.5f);
    EXPECT_FLOAT_EQ(skewed->getRotationSkewX(), 22.5f);
    EXPECT_FLOAT_EQ(skewed->getRotationSkewY(), 67.5f);

    // Starts from the halfway values above, so the results are 22.5 + 30 and 67.5 + 60.
    RotateBy* by = RotateBy::create(1, 30, 60);
    by->startWithTarget(skewed);
    by->update(1);
    EXPECT_FLOAT_EQ(skewed->getRotationSkewX(), 52.5f);
    EXPECT_FLOAT_EQ(skewed->getRotationSkewY(), 127.5f);
}

// Two moves on one node add up, and a position set from outside during the move stays.
TEST_F(IntervalActionTest, MovesStack) {
    Node* node = makeNode();
    node->setPosition(10, 20);
    manager()->addAction(MoveBy::create(1, Vec2(100, 0)), node, false);
    manager()->addAction(MoveBy::create(1, Vec2(0, 50)), node, false);
    // Five frames for one second, because the first one only sets progress 0.
    for (int frame = 0; frame < 5; ++frame) {
        manager()->update(0.25f);
    }
    EXPECT_FLOAT_EQ(node->getPositionX(), 110);
    EXPECT_FLOAT_EQ(node->getPositionY(), 70);

    MoveTo* to = MoveTo::create(1, Vec2(0, 0));
    to->startWithTarget(node);
    to->update(0.5f);
    // At halfway the move stands at (55, 35). Setting y to 0 shifts the rest of the path by -35,
    // so the move ends 35 below its destination.
    node->setPositionY(0);
    to->update(1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    EXPECT_FLOAT_EQ(node->getPositionY(), -35);
    // The way back is the opposite of the distance covered from the start, (110, 70), and not a
    // return to a fixed point: from (0, -35) it leads to (110, 35).
    MoveBy* back = to->reverse();
    back->startWithTarget(node);
    back->update(1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 110);
    EXPECT_FLOAT_EQ(node->getPositionY(), 35);
}

TEST_F(IntervalActionTest, FadeTintAndScaleAtHalfway) {
    Node* node = makeNode();
    // Halfway values are cut, not rounded: 127.5 becomes 127, and blue between 100 and 101 stays
    // 100. Opacity starts from 255.
    node->setColor(Color3B(255, 0, 100));
    node->setScaleZ(3);
    Vector<FiniteTimeAction*> actions;
    actions.pushBack(FadeTo::create(1, 0));
    actions.pushBack(TintTo::create(1, 0, 255, 101));
    // Two factors leave the z scale heading for 1, so from 3 it is at 2 halfway.
    actions.pushBack(ScaleTo::create(1, 2, 3));
    Spawn* all = Spawn::create(actions);
    all->startWithTarget(node);
    all->update(0.5f);
    EXPECT_EQ(node->getOpacity(), 127);
    EXPECT_EQ(node->getColor(), Color3B(127, 127, 100));
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 2.0f);
}

// Reversing something that has no opposite gives null, also from inside a sequence or a spawn.
TEST_F(IntervalActionTest, ReversesWithoutAnOppositeAreNull) {
    EXPECT_EQ(RotateTo::create(1, 10)->reverse(), nullptr);
    EXPECT_EQ(ScaleTo::create(1, 2, 2)->reverse(), nullptr);
    EXPECT_EQ(FadeTo::create(1, 0)->reverse(), nullptr);
    EXPECT_EQ(TintTo::create(1, 0, 0, 0)->reverse(), nullptr);
    // One child without an opposite is enough to make the whole reverse null, whichever place it
    // has.
    EXPECT_EQ(Sequence::createWithTwoActions(DelayTime::create(1), FadeTo::create(1, 0))->reverse(), nullptr);
    EXPECT_EQ(Spawn::createWithTwoActions(RotateTo::create(1, 10), DelayTime::create(1))->reverse(), nullptr);

    // The reverse plays the reversed children in the opposite order, and a reversed probe logs its
    // name with a prime, so b' has to come first.
    Sequence* reversed = Sequence::createWithTwoActions(probe("a", 1), probe("b", 3))->reverse();
    ASSERT_NE(reversed, nullptr);
    reversed->startWithTarget(makeNode());
    reversed->update(0.5f);
    EXPECT_EQ(log.front(), "b'.start");
}

}  // namespace lumo2d::testing
