// The animation player on the movements of player.xml: one table of scripted runs, each read back as
// the log of the events handed out (with the frame they came in), then the speed scale, the bones
// without a track, and the calls that must leave the player as it was.

#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/tests/ArmatureRuntimeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumostudio {
namespace {

// At process scale 1 one update of this length is one movement frame, so the numbers in the log
// can be counted as frames.
constexpr float kPlayerFrame = 1.0f / 60;

const char* movementTypeName(MovementEventType type) {
    switch (type) {
        case MovementEventType::START:
            return "START";
        case MovementEventType::COMPLETE:
            return "COMPLETE";
        case MovementEventType::LOOP_COMPLETE:
            return "LOOP_COMPLETE";
    }
    // Reached only by a value outside the enumeration; the log line then still shows that
    // something came.
    return "?";
}

// Writes every event it is handed, prefixed by the frame it came in.
class EventLog : public lumo2d::Ref {
public:
    void onMovement(Armature* /*armature*/, MovementEventType type, const std::string& movementID) {
        add(std::string(movementTypeName(type)) + " " + movementID);
        // Runs after the line is written, so events raised from inside the hook are logged below
        // the event that caused them.
        if (afterMovement) {
            afterMovement(type, movementID);
        }
    }
    // A line such as "frame arm ten 10@10" holds the bone, the event, the key frame's own index
    // and the frame the track had reached. The last two differ when an update steps past the key
    // frame.
    void onFrame(Bone* bone, const std::string& name, int originFrame, int currentFrame) {
        add("frame " + bone->getName() + " " + name + " " + std::to_string(originFrame) + "@" +
            std::to_string(currentFrame));
    }
    void add(const std::string& line) { lines.push_back(std::to_string(frame) + " " + line); }

    // Stays 0 until the first tick, so events raised inside play itself are logged under 0.
    int frame = 0;
    std::vector<std::string> lines;
    // Empty by default; a test sets it to act on the player in the middle of a dispatch.
    std::function<void(MovementEventType, const std::string&)> afterMovement;
};

// Holds one armature, its player and a log. The members are public because the scripted runs and
// processScales are not members and work on the fixture from outside.
class ArmaturePlayer : public testing::ArmatureRuntimeFixture {
public:
    // Listens through the two function objects (or the two target and member pairs).
    void listen(bool byMember = false) {
        if (byMember) {
            // The target is this very log object, so listen has to be called after the log is
            // replaced; the function objects below look up the log member at each event instead.
            player->setMovementEventCallFunc(log, static_cast<SEL_MovementEventCallFunc>(&EventLog::onMovement));
            player->setFrameEventCallFunc(log, static_cast<SEL_FrameEventCallFunc>(&EventLog::onFrame));
            return;
        }
        player->setMovementEventCallFunc([this](Armature* armature, MovementEventType type, const std::string& id) {
            // The parameter hides the member, hence this->: the event must name the armature under
            // test.
            EXPECT_EQ(armature, this->armature);
            log->onMovement(armature, type, id);
        });
        player->setFrameEventCallFunc([this](Bone* bone, const std::string& name, int origin, int current) {
            log->onFrame(bone, name, origin, current);
        });
    }
    // Frames of 1/60 s, one update each.
    void tick(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Counted before the update, so events of the first update belong to frame 1.
            ++log->frame;
            armature->update(kPlayerFrame);
        }
    }

    Armature* armature = nullptr;
    ArmatureAnimation* player = nullptr;
    EventLog* log = nullptr;

protected:
    void SetUp() override {
        ArmatureRuntimeFixture::SetUp();
        // Needs the base SetUp to have run, since the manager comes from the fixture.
        manager->addArmatureFileInfo("armature/player.xml");
        armature = Armature::create("player");
        ASSERT_NE(armature, nullptr);
        player = armature->getAnimation();
        // The fixture keeps the reference it gets from new and gives it back in TearDown.
        log = new EventLog();
    }
    void TearDown() override {
        log->release();
        ArmatureRuntimeFixture::TearDown();
    }
};

// One scripted run: what labels a failure, run drives the fixture, and expected is the whole log,
// so an extra event fails as much as a missing one.
struct PlayerRun {
    const char* what;
    std::function<void(ArmaturePlayer&)> run;
    std::vector<std::string> expected;
};

// The times follow from a pass of 21 updates over frames 0 to 20, where update k stands at k * 20
// / 21. Update 10 is at 9.5 and update 11 at 10.5, so the key frame at 10 is raised in the 11th
// update; after 4 frames of blending that is frame 15.
const PlayerRun kPlayerRuns[] = {
    {"play(name, -1, -1): 4 frames of blend-in, then a 21-frame pass that loops; frame events first",
     [](ArmaturePlayer& t) {
         t.listen();
         t.player->play("walk", -1, -1);
         t.tick(47);
     },
     {"4 frame arm zero 0@0", "4 START walk", "15 frame arm ten 10@10", "25 frame arm last 20@20",
      "25 LOOP_COMPLETE walk", "26 frame arm zero 0@0", "36 frame arm ten 10@10", "46 frame arm last 20@20",
      "46 LOOP_COMPLETE walk", "47 frame arm zero 0@0"}},
    {"the same through a target and its members",
     [](ArmaturePlayer& t) {
         t.listen(true);
         // 26 updates reach the first event of the second loop, enough to show that both listeners
         // work through members too.
         t.player->play("walk", -1, -1);
         t.tick(26);
     },
     {"4 frame arm zero 0@0", "4 START walk", "15 frame arm ten 10@10", "25 frame arm last 20@20",
      "25 LOOP_COMPLETE walk", "26 frame arm zero 0@0"}},
    {"play(name, 0, 0): START at once, COMPLETE after one pass, then nothing",
     [](ArmaturePlayer& t) {
         t.listen();
         t.player->play("walk", 0, 0);
         // Nine updates more than the 21 of the pass, to show that nothing follows COMPLETE.
         t.tick(30);
         t.log->add(t.player->isComplete() && !t.player->isPlaying() ? "complete" : "running");
     },
     {"0 frame arm zero 0@0", "0 START walk", "11 frame arm ten 10@10", "21 frame arm last 20@20", "21 COMPLETE walk",
      "30 complete"}},
    {"a pass shorter than the movement ends after its own frames",
     [](ArmaturePlayer& t) {
         t.listen();
         // START at 0 shows that dash has no blend-in of its own when -1 is passed.
         t.player->play("dash", -1, -1);
         t.tick(8);
     },
     {"0 START dash", "5 COMPLETE dash"}},
    {"a movement of duration 0 raises nothing and ends the list it is in",
     [](ArmaturePlayer& t) {
         t.listen();
         // pose never completes, so dash never starts; the name logged at the end shows that the
         // list is still on its first entry.
         t.player->playWithNames({"pose", "dash"}, -1, false);
         t.tick(30);
         t.log->add(t.player->getCurrentMovementID());
     },
     {"30 pose"}},
    {"a list of two plays the first, then the second, then nothing",
     [](ArmaturePlayer& t) {
         t.listen();
         // jump blends for 3 frames and passes in 11, so it completes at 14; dash starts in that
         // same frame and takes 5, ending at 19.
         t.player->playWithNames({"jump", "dash"}, -1, false);
         t.tick(40);
     },
     {"3 START jump", "14 COMPLETE jump", "14 START dash", "19 COMPLETE dash"}},
    {"a looping list goes back to its first entry",
     [](ArmaturePlayer& t) {
         t.listen();
         // After dash ends at 19, jump blends in again until 22 and completes at 33, which starts
         // dash once more in the same frame.
         t.player->playWithNames({"jump", "dash"}, -1, true);
         t.tick(34);
     },
     {"3 START jump", "14 COMPLETE jump", "14 START dash", "19 COMPLETE dash", "22 START jump", "33 COMPLETE jump",
      "33 START dash"}},
    {"a list by indexes is the list of those names",
     [](ArmaturePlayer& t) {
         t.listen();
         t.player->playWithIndexes({1, 2}, -1, false);
         t.tick(20);
     },
     {"3 START jump", "14 COMPLETE jump", "14 START dash", "19 COMPLETE dash"}},
    {"frames skipped by gotoAndPlay raise nothing",
     [](ArmaturePlayer& t) {
         t.listen();
         t.player->play("walk", 0, 1);
         // Frame 15 is percent 15 / 20 = 0.75, or 15.75 of the 21-frame pass. Six updates make
         // 21.75, past the end; the wrapped 0.75 becomes 1.75 in the seventh, so the key frame at
         // 0 is logged with current frame 1.
         t.player->gotoAndPlay(15);
         t.tick(7);
     },
     {"0 frame arm zero 0@0", "0 START walk", "6 frame arm last 20@20", "6 LOOP_COMPLETE walk",
      "7 frame arm zero 0@1"}},
    {"a listener that plays another movement gets its events after",
     [](ArmaturePlayer& t) {
         t.listen();
         t.log->afterMovement = [&t](MovementEventType type, const std::string& id) {
             // The test on the name keeps jump's own COMPLETE from starting it again.
             if (type == MovementEventType::COMPLETE && id == "dash") {
                 t.player->play("jump", 0, 0);
             }
         };
         t.player->play("dash", -1, -1);
         t.tick(20);
     },
     {"0 START dash", "5 COMPLETE dash", "5 START jump", "16 COMPLETE jump"}},
    {"a step over a second moves nothing",
     [](ArmaturePlayer& t) {
         t.listen();
         t.player->play("walk", -1, -1);
         t.tick(2);
         // START still comes at 4, counting the two ticks before and the two after: the long step
         // has added no time.
         t.armature->update(1.5f);
         t.tick(2);
     },
     {"4 frame arm zero 0@0", "4 START walk"}},
    {"events nobody listened for are not kept",
     [](ArmaturePlayer& t) {
         t.player->play("walk", -1, -1);
         // The events at 4 and 15 pass without a listener, and registering at 24 must not bring
         // them back.
         t.tick(24);
         t.listen();
         t.tick(1);
     },
     {"25 frame arm last 20@20", "25 LOOP_COMPLETE walk"}},
};

TEST_F(ArmaturePlayer, ScriptedRunsRaiseTheirEvents) {
    for (const PlayerRun& run : kPlayerRuns) {
        SCOPED_TRACE(run.what);
        // Each run gets a new armature and a new log, so listeners, hooks, lines and frame counts
        // do not carry over to the next.
        armature = Armature::create("player");
        player = armature->getAnimation();
        log->release();
        log = new EventLog();
        run.run(*this);
        EXPECT_EQ(log->lines, run.expected);
    }
}

// Process scales of the player, the tweens of arm (tracked) and cape (no track), and the player of
// the armature cape shows.
std::vector<float> processScales(ArmaturePlayer& t, Armature* child) {
    // Values come in the order player, arm, cape, cape's child, which the expected lists below
    // follow.
    return {t.player->getProcessScale(), t.armature->getBone("arm")->getTween()->getProcessScale(),
            t.armature->getBone("cape")->getTween()->getProcessScale(), child->getAnimation()->getProcessScale()};
}

TEST_F(ArmaturePlayer, SpeedScaleTimesMovementScaleReachesEveryBone) {
    // Makes the product visible: a speed of 3 must show up as 6 in what walk drives.
    manager->getAnimationData("player")->getMovement("walk")->scale = 2;
    Armature* child = Armature::create("single");
    armature->getBone("cape")->setChildArmature(child);
    Armature* leg = Armature::create("single");
    armature->getBone("leg")->setChildArmature(leg);

    player->setSpeedScale(3);  // before any movement: the speed alone
    EXPECT_EQ(processScales(*this, child), (std::vector<float>{3, 3, 3, 3}));

    player->play("walk", -1, -1);  // bones with a track, and their child armatures, only
    // Set by hand to a value no product here gives, so that the child of the untracked cape is
    // seen to be left alone.
    child->getAnimation()->setProcessScale(1);
    EXPECT_EQ(processScales(*this, child), (std::vector<float>{6, 6, 3, 1}));
    EXPECT_EQ(leg->getAnimation()->getProcessScale(), 6);

    // If setting the same speed again did any work, this 7 would go back to 6.
    armature->getBone("arm")->getTween()->setProcessScale(7);
    player->setSpeedScale(3);  // the current value changes nothing
    EXPECT_EQ(processScales(*this, child), (std::vector<float>{6, 7, 3, 1}));

    // A changed speed does reach the untracked bone and its child: 0.25 * 2 = 0.5 for all four.
    // These values are exact in float, so comparing with == holds.
    player->setSpeedScale(0.25f);
    EXPECT_EQ(player->getSpeedScale(), 0.25f);
    EXPECT_EQ(processScales(*this, child), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
}

// Plays walk, which has no track for cape, with the bone following and then ignoring movement
// data. The tracked arm is the control: its tween must be running either way.
TEST_F(ArmaturePlayer, BonesWithoutATrackLoseTheirDisplayUnlessTheyIgnoreMovements) {
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignoring movement data" : "following movement data");
        armature = Armature::create("player");
        Bone* cape = armature->getBone("cape");
        cape->setIgnoreMovementBoneData(ignore);
        // Puts cape in a state that play has to change, showing a display and not complete;
        // otherwise the checks could pass without play having done anything.
        cape->changeDisplayWithIndex(0, false);
        cape->getTween()->setIsComplete(false);

        armature->getAnimation()->play("walk", -1, -1);
        EXPECT_EQ(cape->getDisplayManager()->getCurrentDisplayIndex(), ignore ? 0 : -1);
        EXPECT_EQ(cape->getTween()->isComplete(), !ignore);
        EXPECT_FALSE(armature->getBone("arm")->getTween()->isComplete());
    }
}

TEST_F(ArmaturePlayer, FailedCallsLeaveThePlayerAsItWas) {
    listen();
    // An unknown name is passed over without an exception, while an index out of range throws.
    player->play("nothing", -1, -1);  // before any movement
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->getCurrentMovementID(), "");

    player->playWithNames({"jump", "dash"}, -1, false);
    tick(2);
    // Taken in the middle of jump's blend, so a call that restarted the movement would change it.
    const float percent = player->getCurrentPercent();
    player->play("nothing", 0, 0);
    // The bad index comes last, behind two good ones, so the list must be checked as a whole
    // before the running one is replaced.
    EXPECT_THROW(player->playWithIndexes({2, 1, 99}, 0, true), std::out_of_range);
    EXPECT_THROW(player->playWithIndexes({-1}, 0, true), std::out_of_range);
    EXPECT_THROW(player->playWithIndex(5), std::out_of_range);
    EXPECT_EQ(player->getCurrentMovementID(), "jump");
    EXPECT_EQ(player->getCurrentPercent(), percent);
    // 2 + 23 = 25 updates go past the end of dash at 19; the looping lists that failed would have
    // added further events.
    tick(23);  // the list goes on, and ends
    EXPECT_EQ(log->lines,
              (std::vector<std::string>{"3 START jump", "14 COMPLETE jump", "14 START dash", "19 COMPLETE dash"}));

    player->play("blink", -1, -1);  // a movement of one frame
    // With one frame there is no span to divide by, so the percent must be 0 and not NaN.
    player->gotoAndPlay(0);
    EXPECT_EQ(player->getCurrentPercent(), 0.0f);
    EXPECT_TRUE(player->isPlaying());
}

// The player being dispatched from outlives the frame even when a listener re-initialises its
// armature, which makes a new player.
TEST_F(ArmaturePlayer, ListenerMayRebuildTheArmature) {
    listen();
    // Rebuilds the armature while its old player is still dispatching START.
    log->afterMovement = [this](MovementEventType type, const std::string&) {
        if (type == MovementEventType::START) {
            armature->init("player");
        }
    };
    player->play("walk", 0, 1);
    // Only the addresses are compared; player still points to the old player after the rebuild.
    EXPECT_NE(armature->getAnimation(), player);
    // The listeners were set on the old player, so the new one adds nothing to the log.
    tick(3);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"0 frame arm zero 0@0", "0 START walk"}));
}

}  // namespace
}  // namespace lumostudio
