// Entries bind to their widget by action tag, chain their tracks' frames into one spawn, pose the
// widget at a time, and let go of everything they hold.

#include "engine/2d/Spawn.h"
#include "engine/studio/timeline/tests/TimelineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumostudio {
namespace {

using lumo2d::ui::testing::xy;
using testing::TimelineFixture;

// Frame indexes count in unit times, and the fixture gives an entry 0.1 s unless told otherwise,
// so these three frames stand at 0, 1 and 3 seconds. Tag 7 is the walker's.
constexpr const char* kWalk = R"({"ActionTag": 7, "actionframelist": [
    {"frameid": 0, "positionx": 0, "positiony": 0},
    {"frameid": 10, "positionx": 100, "positiony": 50},
    {"frameid": 30, "positionx": 200, "positiony": 150}]})";

class ActionNodes : public TimelineFixture {};

TEST_F(ActionNodes, TracksChainTheirFramesFromTheFirstAtOnce) {
    ActionNode* walk = entry(kWalk);
    EXPECT_EQ(walk->getTargetNode(), walker);
    lumo2d::Spawn* spawn = walk->buildAction();
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 3.0f);  // 1.0 s then 2.0 s
    spawn->startWithTarget(walker);
    // A third of the 3.0 s spawn is 1.0 s, exactly where the first move ends, so the widget must
    // stand on the second frame's position.
    spawn->update(1.0f / 3);
    EXPECT_EQ(xy(walker->getPosition()), std::make_pair(100.0f, 50.0f));
    spawn->update(1.0f);
    EXPECT_EQ(xy(walker->getPosition()), std::make_pair(200.0f, 150.0f));

    // The first frame's index does not delay its track.
    ActionNode* late = entry(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 10, "positionx": 100, "positiony": 50}, {"frameid": 30, "positionx": 200, "positiony": 150}]})");
    ASSERT_NE(late->buildAction(), nullptr);
    // The 20 unit times between frames 10 and 30 make 2.0 s; counting from index 0 would give 3.0
    // s.
    EXPECT_FLOAT_EQ(late->buildAction()->getDuration(), 2.0f);

    // One frame object can make several frames; single-frame tracks make no action.
    ActionNode* lone = entry(R"({"ActionTag": 7, "actionframelist": [{"frameid": 0, "positionx": 1, "opacity": 9}]})");
    EXPECT_EQ(lone->buildAction(), nullptr);
    // Full opacity first, so the 9 read below can come from the frame alone.
    walker->setOpacity(255);
    EXPECT_TRUE(lone->updateToTime(0));
    // The frame leaves out positiony, which then counts as 0.
    EXPECT_EQ(xy(walker->getPosition()), std::make_pair(1.0f, 0.0f));
    EXPECT_EQ(walker->getOpacity(), 9);
}

TEST_F(ActionNodes, FrameSpansFollowFileOrder) {
    struct Case {
        std::string name;
        std::string frames;
        int first;
        int last;
    };
    // A track starts at the frame listed first, not at its smallest index: 10, 2, 30 starts at 10.
    // Over several tracks the lowest start and the highest end count, so a scale track 4 to 8
    // beside a lone rotation at 3 spans 3 to 8. The reported first index never passes 99999, while
    // the last one may.
    const std::vector<Case> cases = {
        {"unsorted",
         R"([{"frameid": 10, "rotation": 1}, {"frameid": 2, "rotation": 2}, {"frameid": 30, "rotation": 3}])", 10, 30},
        {"past the first-index cap", R"([{"frameid": 100000, "rotation": 1}, {"frameid": 100000, "opacity": 1}])",
         99999, 100000},
        {"across tracks",
         R"([{"frameid": 4, "scalex": 1}, {"frameid": 3, "rotation": 1}, {"frameid": 8, "scalex": 2}])", 3, 8},
        {"no frames", "[]", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionNode* made = entry(R"({"ActionTag": 7, "actionframelist": )" + c.frames + "}");
        EXPECT_EQ(made->getFirstFrameIndex(), c.first);
        EXPECT_EQ(made->getLastFrameIndex(), c.last);
    }
}

TEST_F(ActionNodes, UpdateToTimePosesEachTrack) {
    struct Case {
        std::string name;
        float time;
        float expectedX;
        bool result;
    };
    // With 0.1 s units the two frames stand at 1.0 s and 2.0 s, so 1.5 s is halfway and gives 150.
    // A time before the first frame still poses that frame but answers false; a time past the last
    // leaves the widget alone.
    const std::vector<Case> cases = {
        {"on a frame", 1.0f, 100.0f, true},
        {"between two frames", 1.5f, 150.0f, true},
        {"before the first frame", 0.5f, 100.0f, false},
        {"past the last frame", 3.0f, -1.0f, false},
    };
    ActionNode* pose = entry(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 10, "positionx": 100}, {"frameid": 20, "positionx": 200}]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No frame gives -1, so finding it afterwards proves that the widget was not posed.
        walker->setPosition(-1, 0);
        EXPECT_EQ(pose->updateToTime(c.time), c.result);
        EXPECT_FLOAT_EQ(walker->getPositionX(), c.expectedX);
    }

    // The fade track decides after the move track: its answer stands.
    ActionNode* both = entry(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 10, "positionx": 100}, {"frameid": 20, "positionx": 200},
        {"frameid": 0, "opacity": 0}, {"frameid": 10, "opacity": 200}]})");
    // At 0.5 s the move track is still before its first frame and would answer false, though it
    // sets x to 100. The fade is halfway from 0 to 200 and answers true.
    EXPECT_TRUE(both->updateToTime(0.5f));
    EXPECT_EQ(walker->getOpacity(), 100);
    EXPECT_FLOAT_EQ(walker->getPositionX(), 100.0f);
}

TEST_F(ActionNodes, AnEntryWithoutItsWidgetDoesNothing) {
    // No widget in the fixture's tree has tag 99.
    ActionNode* stray = entry(R"({"ActionTag": 99, "actionframelist": [
        {"frameid": 0, "positionx": 10}, {"frameid": 10, "positionx": 20}]})");
    EXPECT_EQ(stray->getTargetNode(), nullptr);
    EXPECT_EQ(stray->buildAction(), nullptr);
    stray->playAction();
    EXPECT_TRUE(stray->isActionDone());
    walker->setPosition(-1, 0);
    stray->updateToTime(0);
    EXPECT_FLOAT_EQ(walker->getPositionX(), -1.0f);
}

TEST_F(ActionNodes, DestroyingTheTreeUnbindsItsEntries) {
    ActionNode* walk = entry(kWalk);
    // The fixture hands out autoreleased entries, and the ticks below would otherwise end this one
    // before it can be asked about its lost widget.
    walk->retain();
    walk->playAction();
    tick(0.5);
    EXPECT_FALSE(walk->isActionDone());

    root->removeFromParent();  // the pool drops the last reference at the next frame
    // The fixture's own pointers would dangle once the tree is gone.
    root = walker = nullptr;
    tick();
    EXPECT_EQ(walk->getTargetNode(), nullptr);
    // With the target gone, play, stop and pose must all pass without reaching for the widget.
    walk->playAction();
    walk->stopAction();
    walk->updateToTime(1.5f);
    EXPECT_EQ(walk->buildAction(), nullptr);
    walk->release();
}

TEST_F(ActionNodes, EntriesLetGoOfWhatTheyBuiltAndPlayed) {
    ActionNode* walk = entry(kWalk);
    walk->retain();
    lumo2d::Spawn* first = walk->buildAction();
    // The extra reference keeps the spawn alive after the entry drops it, so that its count can
    // still be read; a final count of 1 is this reference.
    first->retain();
    walk->playAction();
    tick();
    walk->stopAction();
    walk->setUnitTime(0.2f);  // rebuilds: the played wrapper and the spawn both go
    tick();
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();

    lumo2d::Spawn* second = walk->buildAction();
    second->retain();
    walk->playAction();
    tick();
    walk->stopAction();
    // This time the spawn is let go by the entry's own end, not by a rebuild.
    walk->release();
    tick();
    EXPECT_EQ(second->getReferenceCount(), 1u);
    second->release();

    // An entry gone before its widget leaves nothing on it that the widget's end would reach.
    ActionNode* gone = entry(kWalk);
    gone->retain();
    // The pool still holds the entry after this pair, so it is the tick that destroys it, while
    // the widget is alive. The tree goes in the tick after that.
    gone->release();
    tick();
    root->removeFromParent();
    root = walker = nullptr;
    tick();
}

}  // namespace
}  // namespace lumostudio
