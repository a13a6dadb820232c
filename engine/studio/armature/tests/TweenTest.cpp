// The frame clock and the per-bone tween, driven by hand on tracks of runtime.xml: each row plays a
// track on a probe tween bound to the bone of the "single" armature and reads what it wrote.

#include "engine/base/Easing.h"
#include "engine/studio/armature/ArmatureAnimation.h"
#include "engine/studio/armature/Bone.h"
#include "engine/studio/armature/DisplayManager.h"
#include "engine/studio/armature/MovementBoneData.h"
#include "engine/studio/armature/tests/ArmatureRuntimeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace lumostudio {
namespace {

using testing::ProbeTween;

// One frame of the clock in seconds. Time is counted at 60 frames a second, so an update of this
// length moves an unscaled tween by one frame.
constexpr float kTweenFrame = 1.0f / 60;

// The helpers and pointers are public because the rows of kTweenCases are lambdas outside the
// class and reach the fixture through a reference.
class TweenRuntime : public testing::ArmatureRuntimeFixture {
public:
    MovementBoneData* trackOf(const char* movement) { return track("single", movement, "bone"); }
    // Plays the movement's track once, without a blend-in, over its own length.
    void playOnce(const char* movement, int tweenEasing = 0) {
        MovementBoneData* data = trackOf(movement);
        // The length passed is the duration minus one, the index of the last frame: a track of
        // duration 21 runs over 20 frames. The zeros stand for no blend-in and no loop.
        tween->play(data, 0, static_cast<int>(data->duration) - 1, 0, tweenEasing);
    }
    // Jumps to a frame of the pass and applies it.
    void poseAt(int frameIndex) {
        tween->gotoAndPlay(frameIndex);
        // An update of zero seconds writes the pose of the frame just jumped to without moving the
        // clock on.
        tween->update(0);
    }
    FrameData& data() const { return *bone->getTweenData(); }
    float displayIndex() const { return static_cast<float>(bone->getDisplayManager()->getCurrentDisplayIndex()); }

    Armature* armature = nullptr;
    Bone* bone = nullptr;
    ProbeTween* tween = nullptr;

protected:
    void SetUp() override {
        ArmatureRuntimeFixture::SetUp();
        armature = Armature::create("single");
        ASSERT_NE(armature, nullptr);
        bone = armature->getBone("bone");
        tween = ProbeTween::make(bone);
    }
    void TearDown() override {
        // The tween is bound to a bone, so it goes before the base fixture tears down. This also
        // releases the last tween made by a row of FollowsItsTrack.
        tween->release();
        ArmatureRuntimeFixture::TearDown();
    }
};

// A frame process of its own, with a pass of 100 frames under way.
class ProbeProcess : public ProcessBase {
public:
    ProbeProcess() {
        m_rawDuration = 100;
        play(100, 100, 0, 0);
    }
    void updateHandler() override { ++handled; }
    float frame() const { return m_currentFrame; }
    int handled = 0;
};

// The steps share one process, so the expected frames and handler calls add up from one step to
// the next.
TEST(FrameProcess, AdvancesByScaledFramesAndDropsLongSteps) {
    auto* process = new ProbeProcess();
    // A step of 1.5 seconds is dropped whole, not shortened: the frame stays at 0 and the handler
    // does not run.
    process->update(1.5f);
    EXPECT_EQ(process->frame(), 0.0f);
    EXPECT_EQ(process->handled, 0);

    // A thirtieth of a second is 2 frames, and 2 of 100 frames is a percent of 0.02.
    process->update(1.0f / 30);
    EXPECT_NEAR(process->frame(), 2.0f, 1e-5f);
    EXPECT_NEAR(process->getCurrentPercent(), 0.02f, 1e-6f);
    EXPECT_EQ(process->handled, 1);

    // At half scale the same step adds one frame instead of two, taking the clock from 2 to 3.
    process->setProcessScale(0.5f);
    process->update(1.0f / 30);
    EXPECT_NEAR(process->frame(), 3.0f, 1e-5f);

    process->pause();
    process->update(1.0f / 30);
    // The count of 2 comes from the two accepted updates above; the paused one adds nothing.
    EXPECT_EQ(process->handled, 2);
    process->release();
}

// The blend-in ends into the pass (at its end or by a jump): -2 loops on as 0, -3 plays once as 2.
TEST_F(TweenRuntime, BlendInEndsIntoThePass) {
    struct Case {
        int loop;
        bool jump;
        int loopType;
    };
    for (const Case& c : {Case{1, false, ProcessBase::kLooping}, Case{0, false, ProcessBase::kPlayedOnce},
                          Case{1, true, ProcessBase::kLooping}, Case{0, true, ProcessBase::kPlayedOnce}}) {
        SCOPED_TRACE(::testing::Message() << "loop " << c.loop << (c.jump ? " by gotoFrame" : " by update"));
        tween->play(track("single", "steps", "bone"), 4, 20, c.loop, 0);
        EXPECT_EQ(tween->m_loopType, c.loop != 0 ? ProcessBase::kLoopBlending : ProcessBase::kPlayOnceBlending);
        if (c.jump) {
            // Frame 3 still lies within the 4 frames of blend-in, so it is the jump itself that
            // ends the blend.
            tween->gotoFrame(3);
        } else {
            tween->update(5 * kTweenFrame);  // past the 4 frames of blend-in
        }
        EXPECT_EQ(tween->m_loopType, c.loopType);
        // From here on the length in force is the 20 frames of the pass, no longer the 4 of the
        // blend-in.
        EXPECT_EQ(tween->m_nextFrameIndex, 20);
    }
}

float tweenEase(int easing, float t) {
    return lumo2d::easing::easeByTweenType(easing, t, nullptr);
}

std::vector<float> sineBlendFrom100() {
    std::vector<float> xs;
    // Sample k stands for progress k/10, so k = 5 gives 100 - 100 * sin(pi/4), about 29.3. It
    // stops at 9, one frame before the blend ends.
    for (int k = 1; k <= 9; ++k) {
        xs.push_back(static_cast<float>(100 - 100 * std::sin(k / 10.0 * std::numbers::pi / 2)));
    }
    return xs;
}

// A row returns its readings as plain floats, which are compared with the expected ones position
// by position; indexes, flags and counts are cast to fit.
struct TweenCase {
    const char* what;
    std::function<std::vector<float>(TweenRuntime&)> actual;
    std::vector<float> expected;
};

const TweenCase kTweenCases[] = {
    {"frames at 0, 10, 20 at progress 0.5: the segment 10..20 at progress 0, its event raised once",
     [](TweenRuntime& t) {
         std::vector<int> events;
         t.armature->getAnimation()->setFrameEventCallFunc(
             [&events](Bone*, const std::string& name, int origin, int current) {
                 EXPECT_EQ(name, "ten");
                 // Packs both frame numbers into one value: origin 10 and current 10 give 1010,
                 // the last number expected.
                 events.push_back(origin * 100 + current);
             });
         t.playOnce("steps");
         // Half of the 20-frame pass is frame 10, exactly on the second key frame. It has to count
         // as the start of segment 10..20, not as the end of 0..10. The repeated call must not
         // queue the event again.
         const float progress = t.tween->updateFrameData(0.5f);
         t.tween->updateFrameData(0.5f);
         t.armature->getAnimation()->update(0);  // hands out what was queued
         return std::vector<float>{progress,
                                   float(t.tween->m_fromIndex),
                                   float(t.tween->m_toIndex),
                                   float(t.tween->m_totalDuration),
                                   float(t.tween->m_betweenDuration),
                                   float(events.size()),
                                   events.empty() ? -1.0f : float(events.front())};
     },
     {0, 1, 2, 10, 10, 1, 1010}},
    {"frame easing 0 takes the movement's easing 3",
     [](TweenRuntime& t) {
         t.playOnce("eased", 3);
         return std::vector<float>{t.tween->updateFrameData(0.25f)};
     },
     {tweenEase(3, 0.25f)}},
    {"frame easing 5 overrides the movement's 3",
     [](TweenRuntime& t) {
         t.playOnce("easedByFrame", 3);
         return std::vector<float>{t.tween->updateFrameData(0.25f)};
     },
     {tweenEase(5, 0.25f)}},
    {"easing 10000 holds x and red while display, z-order and blend switch",
     [](TweenRuntime& t) {
         t.playOnce("hold");
         // The values 42 and 99 are planted so that any write by the tween would show. Display -1
         // is set first so that the 0 read later proves a switch took place.
         t.data().x = 42;
         t.data().r = 99;
         t.bone->changeDisplayWithIndex(-1, false);
         t.poseAt(5);
         const lumo2d::BlendFunc blend = t.bone->getBlendFunc();
         return std::vector<float>{t.data().x,       float(t.data().r),
                                   t.displayIndex(), float(t.bone->getLocalZOrder()),
                                   float(blend.src), float(blend.dst)};
     },
     {42, 99, 0, 3, 1, 0x0303}},
    {"display -1 then 2: the second frame's x, hidden until its key frame",
     [](TweenRuntime& t) {
         t.playOnce("hidden");
         // At frame 5 the x is already the second frame's 50, because there is no visible pose to
         // blend from, while the display index stays -1 until frame 10.
         t.poseAt(5);
         std::vector<float> seen{t.data().x, t.displayIndex()};
         t.poseAt(10);
         seen.insert(seen.end(), {t.data().x, t.displayIndex()});
         return seen;
     },
     {50, -1, 50, 2}},
    {"delay 0.5 starts half-way when looping, at the start when not",
     [](TweenRuntime& t) {
         std::vector<float> xs;
         for (int loop : {1, 0}) {
             t.tween->play(t.trackOf("delayed"), 0, 10, loop, 0);
             t.tween->update(kTweenFrame);
             xs.push_back(t.data().x);
         }
         return xs;
     },
     {50, 0}},
    {"duration-to 10 blends from the current pose by sin(p pi/2)",
     [](TweenRuntime& t) {
         // The blend starts from whatever pose the bone has, so x is set before play(). Nine
         // one-frame updates then sample progress 0.1 to 0.9 of the 10-frame blend.
         t.data().x = 100;
         t.tween->play(t.trackOf("eased"), 10, 10, 0, 0);
         std::vector<float> xs;
         for (int k = 1; k <= 9; ++k) {
             t.tween->update(kTweenFrame);
             xs.push_back(t.data().x);
         }
         return xs;
     },
     sineBlendFrom100()},
    {"a one-frame track jumped to stays at percent 0 and its frame",
     [](TweenRuntime& t) {
         t.tween->play(t.trackOf("one"), 0, 1, 0, 0);
         t.tween->gotoAndPlay(0);
         const float percent = t.tween->getCurrentPercent();
         t.tween->update(0);
         return std::vector<float>{percent, t.data().x};
     },
     {0, 7}},
    {"a Bezier frame without its four control points runs linear",
     [](TweenRuntime& t) {
         // This edits the loaded track itself, which is harmless to the other rows because none of
         // them plays "bezier". With too few parameters the progress comes back as it went in.
         FrameData* first = t.trackOf("bezier")->getFrameData(0);
         first->easingParamCount = 2;
         first->easingParams = {0.9f, 0.1f};
         t.playOnce("bezier");
         return std::vector<float>{t.tween->updateFrameData(0.25f)};
     },
     {0.25f}},
};

TEST_F(TweenRuntime, FollowsItsTrack) {
    // The easing rows can only tell the curves apart if easing 3, easing 5 and the straight line
    // differ at 0.25, so that is established first.
    ASSERT_NE(tweenEase(3, 0.25f), 0.25f);
    ASSERT_NE(tweenEase(5, 0.25f), tweenEase(3, 0.25f));
    for (const TweenCase& c : kTweenCases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh tween, but the bone and its pose carry over from the row before. A
        // row that depends on a starting value has to set it itself.
        tween->release();
        tween = ProbeTween::make(bone);
        const std::vector<float> actual = c.actual(*this);
        ASSERT_EQ(actual.size(), c.expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i], c.expected[i], 1e-4f) << "value " << i;
        }
    }
}

}  // namespace
}  // namespace lumostudio
