/*
 * Checks what a node does as part of a tree: drawing order, visibility, reuse of matrices, life
 * cycle, scheduling, lookups, cascading colours and pattern search. The recording nodes write into
 * the fixture's shared log, so a test acts, compares the log and clears it before the next step.
 * Tests that need a running node call onEnter by hand instead of running a scene, and call onExit
 * before they end. The enumeration tests share one small tree built in their own SetUp.
 */
#include "engine/2d/tests/NodeFixture.h"

#include "engine/base/Scheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace lumo2d::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class NodeTree : public NodeFixture {};

TEST_F(NodeTree, ChildrenAreVisitedByZOrderThenArrival) {
    RecordingNode* parent = node("P");
    RecordingNode* a = node("a");
    RecordingNode* b = node("b");
    RecordingNode* c = node("c");
    RecordingNode* d = node("d");
    parent->addChild(a, 0);
    parent->addChild(c, -1);
    parent->addChild(b, 0);
    parent->addChild(d, 0);

    visit(parent);
    // Children with a negative z are drawn before their parent and the others after it; equal z
    // keeps the order of arrival.
    EXPECT_THAT(log, ElementsAre("c", "P", "a", "b", "d"));

    log.clear();
    parent->reorderChild(a, 0);  // same z: moves behind its equals
    visit(parent);
    EXPECT_THAT(log, ElementsAre("c", "P", "b", "d", "a"));

    log.clear();
    d->setLocalZOrder(-1);  // a new z: behind the other child at -1
    visit(parent);
    EXPECT_THAT(log, ElementsAre("c", "d", "P", "b", "a"));
}

TEST_F(NodeTree, AnInvisibleNodeHidesItsSubtreeAndSkipsItsMatrices) {
    RecordingNode* root = node("root");
    RecordingNode* parent = node("parent");
    RecordingNode* child = node("child");
    root->addChild(parent);
    parent->addChild(child);
    parent->setPosition(Vec2(10, 20));
    parent->setVisible(false);

    visit(root);
    EXPECT_THAT(log, ElementsAre("root"));
    // m[12] is the x translation. It is still 0 although the parent sits at x = 10, because the
    // visit turned back before computing the matrices of the hidden subtree.
    EXPECT_EQ(parent->getModelViewTransform().m[12], 0.0f);
    EXPECT_EQ(child->getModelViewTransform().m[12], 0.0f);

    log.clear();
    parent->setVisible(true);
    visit(root);
    EXPECT_THAT(log, ElementsAre("root", "parent", "child"));
    // The move made while hidden was not lost: the child has no offset of its own, so it shows the
    // parent's (10, 20).
    EXPECT_EQ(child->getModelViewTransform().m[12], 10.0f);
    EXPECT_EQ(child->getModelViewTransform().m[13], 20.0f);
}

TEST_F(NodeTree, AnUnchangedSubtreeCostsNoMatrixWork) {
    RecordingNode* root = node("root");
    RecordingNode* child = node("child");
    root->addChild(child);
    visit(root);
    // Proves that the counter does move on a first visit, without which the zero expected below
    // would mean nothing.
    ASSERT_GT(child->transformReads, 0);

    child->transformReads = 0;
    visit(root);
    EXPECT_EQ(child->transformReads, 0);

    root->setPosition(Vec2(5, 0));
    visit(root);
    // Moving the root makes the child's model view stale, and rebuilding it takes exactly one read
    // of the child's own transform.
    EXPECT_EQ(child->transformReads, 1);
    EXPECT_EQ(child->getModelViewTransform().m[12], 5.0f);
}

TEST_F(NodeTree, AddingToARunningNodeEntersTheChildBeforeTheAddReturns) {
    RecordingNode* parent = node("P");
    parent->onEnter();
    RecordingNode* first = node("first");
    parent->addChild(first);
    EXPECT_TRUE(first->isRunning());
    // The parent has entered but its transition has not finished, so the child gets the first
    // callback alone. Once the parent has finished, a new child gets both.
    EXPECT_THAT(log, ElementsAre("P.onEnter", "first.onEnter"));

    parent->onEnterTransitionDidFinish();
    log.clear();
    RecordingNode* second = node("second");
    parent->addChild(second);
    EXPECT_THAT(log, ElementsAre("second.onEnter", "second.onEnterTransitionDidFinish"));
    parent->onExit();
}

TEST_F(NodeTree, RemovalWithCleanupUnschedulesAndWithoutCleanupPauses) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    RecordingNode* parent = node("P");
    parent->onEnter();
    RecordingNode* child = node("c");
    // This reference belongs to the test and is given back at the end, so the child outlives its
    // removals whatever the parent releases.
    child->retain();
    parent->addChild(child);
    // This is the single call that schedules the child; the steps below show whether that schedule
    // survives each removal.
    child->scheduleUpdate();
    log.clear();

    scheduler->update(0.1f);
    EXPECT_THAT(log, ElementsAre("c.update"));

    log.clear();
    // Without cleanup the schedule is kept but paused, so the step logs no update. Adding the
    // child again resumes it.
    parent->removeChild(child, false);
    scheduler->update(0.1f);
    EXPECT_THAT(log, ElementsAre("c.onExit"));

    log.clear();
    parent->addChild(child);
    scheduler->update(0.1f);
    EXPECT_THAT(log, ElementsAre("c.onEnter", "c.update"));

    log.clear();
    // Cleanup drops the schedule itself, so entering again brings no update back.
    parent->removeChild(child, true);
    parent->addChild(child);
    scheduler->update(0.1f);
    EXPECT_THAT(log, ElementsAre("c.onExit", "c.onEnter"));

    parent->onExit();
    parent->removeAllChildren();
    child->release();
}

TEST_F(NodeTree, ANullOrAlreadyParentedChildIsRefusedAndNothingChanges) {
    RecordingNode* first = node("first");
    RecordingNode* second = node("second");
    RecordingNode* child = node("child");
    first->addChild(child, 3, 7);
    // Taken before the refused adds, so a reference retained but not given back would show up.
    unsigned references = child->getReferenceCount();

    ::testing::internal::CaptureStdout();
    second->addChild(child);
    second->addChild(nullptr);
    std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(second->getChildrenCount(), 0);
    EXPECT_EQ(first->getChildrenCount(), 1);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(child->getReferenceCount(), references);
    EXPECT_EQ(child->getTag(), 7);
    EXPECT_EQ(child->getLocalZOrder(), 3);
    EXPECT_EQ(out,
              "lumo2d: Node::addChild: the child already has a parent\n"
              "lumo2d: Node::addChild: the child is null\n");
}

TEST_F(NodeTree, LookupsByTagAndName) {
    RecordingNode* parent = node("P");
    RecordingNode* tagged = node("tagged");
    RecordingNode* plain = node("plain");
    parent->addChild(tagged, 0, 4);
    parent->addChild(plain, 0, "plain");
    EXPECT_EQ(parent->getChildByTag(4), tagged);
    EXPECT_EQ(parent->getChildByTag(-1), plain);  // the first child without a tag
    EXPECT_EQ(parent->getChildByName("plain"), plain);
    // Names must match as a whole; a prefix is not enough.
    EXPECT_EQ(parent->getChildByName("plai"), nullptr);
    parent->removeChildByName("plain");
    EXPECT_EQ(parent->getChildrenCount(), 1);
    EXPECT_EQ(plain->getParent(), nullptr);
    EXPECT_EQ(parent->getDescription(), "<Node | Tag = -1");
}

TEST_F(NodeTree, OpacityAndColourCascade) {
    RecordingNode* grand = node("G");
    RecordingNode* parent = node("P");
    RecordingNode* child = node("C");
    grand->addChild(parent);
    parent->addChild(child);
    grand->setCascadeOpacityEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    grand->setOpacity(128);
    parent->setOpacity(128);
    EXPECT_EQ(parent->getDisplayedOpacity(), 64);  // 128 x 128 / 255.0, truncated
    // The child is still fully opaque, so it shows 255 x 64 / 255 = 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);

    parent->setCascadeOpacityEnabled(false);
    // With its own cascade off the parent shows its full 128 again, even though the grandparent
    // still cascades, and the child returns to 255.
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);

    grand->setCascadeColorEnabled(true);
    parent->setCascadeColorEnabled(true);
    grand->setColor(Color3B(128, 128, 128));
    parent->setColor(Color3B(255, 0, 200));
    // Each channel is scaled by 128 / 255 and truncated: 255 gives 128, 0 stays 0, and 200 gives
    // 100.39, so 100.
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(128, 0, 100));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 0, 100));

    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    // Unlike opacity above, switching the colour cascade off resets the child but leaves the
    // parent's displayed colour as it was.
    EXPECT_EQ(parent->getDisplayedColor(), Color3B(128, 0, 100));
}

// root: a { b, x }, a { b }, a_b { x }, bb
class NodeEnumerate : public NodeFixture {
protected:
    // The order of the adds matters, because the expected results list siblings in the order they
    // arrived.
    void SetUp() override {
        root = node("root");
        a1 = add(root, "a");
        b1 = add(a1, "b");
        x1 = add(a1, "x");
        a2 = add(root, "a");
        b2 = add(a2, "b");
        ab = add(root, "a_b");
        x2 = add(ab, "x");
        bb = add(root, "bb");
    }

    RecordingNode* add(Node* parent, const std::string& name) {
        RecordingNode* child = node(name);
        parent->addChild(child);
        return child;
    }

    // The callback returns false to keep the search going, so the result holds every match in the
    // order it was reported.
    std::vector<Node*> found(const std::string& pattern) {
        std::vector<Node*> nodes;
        root->enumerateChildren(pattern, [&](Node* n) {
            nodes.push_back(n);
            return false;
        });
        return nodes;
    }

    RecordingNode *root, *a1, *b1, *x1, *a2, *b2, *ab, *x2, *bb;
};

TEST_F(NodeEnumerate, Patterns) {
    // The root's four children are all reported before any grandchild.
    EXPECT_THAT(found("//.*"), ElementsAre(a1, a2, ab, bb, b1, x1, b2, x2));
    EXPECT_THAT(found("a/b"), ElementsAre(b1, b2));
    EXPECT_THAT(found("x/.."), ElementsAre(x1));
    EXPECT_THAT(found("//x"), ElementsAre(x1, x2));
    EXPECT_THAT(found("b"), IsEmpty());  // "bb" has one character more
    // The name part is a regular expression: the underscore is optional here, so it would match ab
    // as well as a_b.
    EXPECT_THAT(found("a_?b"), ElementsAre(ab));
}

TEST_F(NodeEnumerate, StopsWhenTheCallbackSaysSoAndThrowsOnABadPattern) {
    int calls = 0;
    // Returning true ends the search. All eight nodes match this pattern, so a count of 2 shows
    // that it stopped early.
    root->enumerateChildren("//.*", [&](Node*) { return ++calls == 2; });
    EXPECT_EQ(calls, 2);
    // The bracket is left open, so the pattern does not compile, and the regex error reaches the
    // caller.
    EXPECT_THROW(root->enumerateChildren("a[", [](Node*) { return false; }), std::regex_error);
}

}  // namespace
}  // namespace lumo2d::testing
