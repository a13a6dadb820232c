#include "engine/2d/DelayTime.h"
#include "engine/2d/tests/ActionFixture.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace lumo2d::testing {

using ActionManagerTest = ActionFixture;

// Updates 0, 0.25, 0.5, 0.75 and 1 on five frames; then stopped, removed and without a target.
TEST_F(ActionManagerTest, AnActionRunsToOneAndIsRemovedTheSameFrame) {
    Node* target = makeNode();
    ProbeAction* a = probe("a");
    a->retain();
    manager()->addAction(a, target, false);
    for (int frame = 0; frame < 5; ++frame) {
        manager()->update(0.25f);
    }
    EXPECT_EQ(log, (CallLog{"a.start", "a.update 0", "a.update 0.25", "a.update 0.5", "a.update 0.75", "a.update 1",
                            "a.stop"}));
    EXPECT_EQ(a->getTarget(), nullptr);
    EXPECT_EQ(a->getOriginalTarget(), target);
    EXPECT_EQ(a->getReferenceCount(), 2u);  // the test's and the pool's
    manager()->update(0.25f);
    EXPECT_EQ(log.size(), 7u);
    a->release();

    DelayTime* none = DelayTime::create(0);
    EXPECT_EQ(none->getDuration(), FLT_EPSILON);
    none->startWithTarget(target);
    none->step(1 / 60.0f);
    EXPECT_FALSE(none->isDone());
    none->step(1 / 60.0f);
    EXPECT_TRUE(none->isDone());
}

// The step that empties its own target's list outlives the removal; it is neither tested nor stopped,
// the action after it is not stepped, and the entry goes (with its hold on the node) after the pass.
TEST_F(ActionManagerTest, AStepThatStopsAllActionsOfItsTargetIsReleasedAfterItReturns) {
    Node* target = makeNode();
    ProbeAction* a = probe("a");
    a->onStep = [target] { target->stopAllActions(); };
    manager()->addAction(a, target, false);
    manager()->addAction(probe("b"), target, false);
    PoolManager::getInstance()->getCurrentPool()->clear();  // the manager holds the only references
    EXPECT_EQ(target->getReferenceCount(), 2u);

    manager()->update(0.25f);
    EXPECT_EQ(log, (CallLog{"a.start", "b.start", "a.update 0", "a.stepped"}));
    EXPECT_EQ(target->getReferenceCount(), 1u);

    // Added again during the pass of its own target: the entry stays.
    ProbeAction* c = probe("c");
    c->onStep = [this, target] { manager()->addAction(probe("d"), target, false); };
    manager()->addAction(c, target, false);
    manager()->update(0.25f);
    EXPECT_EQ(target->getReferenceCount(), 2u);
    target->stopAllActions();
    EXPECT_EQ(target->getReferenceCount(), 1u);
}

// Removing an earlier action during a step moves the index back, so the next one is still stepped.
TEST_F(ActionManagerTest, RemovingAnEarlierActionDuringAStepSkipsNothing) {
    Node* target = makeNode();
    ProbeAction* a = probe("a");
    ProbeAction* b = probe("b");
    b->onStep = [target, a] { target->stopAction(a); };
    for (ProbeAction* action : {a, b, probe("c")}) {
        manager()->addAction(action, target, false);
    }
    log.clear();
    manager()->update(0.25f);
    EXPECT_EQ(log, (CallLog{"a.update 0", "b.update 0", "b.stepped", "c.update 0"}));
    log.clear();
    manager()->update(0.25f);
    EXPECT_EQ(log, (CallLog{"b.update 0.25", "b.stepped", "c.update 0.25"}));
}

// A node taken out without cleanup is kept alive by its actions, which wait until it enters again.
TEST_F(ActionManagerTest, ANodeRemovedWithoutCleanupKeepsItsActionsPaused) {
    Node* parent = makeNode();
    parent->onEnter();
    Node* child = makeNode();
    parent->addChild(child);
    child->runAction(probe("a"));
    manager()->update(0.25f);
    parent->removeChild(child, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(child->getReferenceCount(), 2u);  // the fixture's and the manager's

    log.clear();
    manager()->update(0.25f);
    manager()->update(0.25f);
    EXPECT_TRUE(log.empty());
    parent->addChild(child);
    manager()->update(0.25f);
    EXPECT_EQ(log, (CallLog{"a.update 0.25"}));  // paused time did not count
    parent->onExit();
}

TEST_F(ActionManagerTest, AnActionRunOnANodeThatIsNotRunningStartsAfterItEnters) {
    Node* node = makeNode();
    node->runAction(probe("a"));
    manager()->update(0.25f);
    EXPECT_EQ(log, (CallLog{"a.start"}));
    node->onEnter();
    manager()->update(0.25f);
    EXPECT_EQ(log, (CallLog{"a.start", "a.update 0"}));
    node->onExit();
}

// A null action or target is refused with a log line; the target gains no entry and no hold.
TEST_F(ActionManagerTest, ANullActionOrTargetIsRefused) {
    Node* target = makeNode();
    ProbeAction* a = probe("a");
    const auto targetRefs = target->getReferenceCount();
    const auto actionRefs = a->getReferenceCount();

    ::testing::internal::CaptureStdout();
    manager()->addAction(nullptr, target, false);
    manager()->addAction(a, nullptr, false);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "lumo2d: ActionManager::addAction: the action is null\n"
              "lumo2d: ActionManager::addAction: the target is null\n");

    EXPECT_EQ(target->getReferenceCount(), targetRefs);
    EXPECT_EQ(a->getReferenceCount(), actionRefs);
    manager()->update(0.25f);
    EXPECT_TRUE(log.empty());
}
}  // namespace lumo2d::testing
