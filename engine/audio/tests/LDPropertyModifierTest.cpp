/*
 * Checks the interpolation curves, the modifiers that apply them to a source or the engine, and
 * the group that passes mute and enabled on to its members. modify() takes a fraction of the run,
 * turns it into a value between start and end and sets it on the target, so no test has to wait
 * for time to pass. The group is tested with members that log each setter call, which shows
 * repeated calls as well as the final state.
 */
#include "engine/audio/LDAudioInterruptTargetGroup.h"
#include "engine/audio/LDFloatInterpolator.h"
#include "engine/audio/LDSoundModifiers.h"
#include "engine/audio/tests/SoundFixtures.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(LDFloatInterpolator, CurvesAtChosenFractions) {
    struct Case {
        tCDInterpolationType type;
        float start;
        float end;
        float t;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Fractions of 1 and above, and NaN, give the end value, while negative ones run past the
    // start: -0.5 of 0 to 10 is -5. The S-curve matches t*t*(3-2t), so 0.25 gives 0.0625*2.5 =
    // 0.15625. Rising exponential matches 2^(10(t-1))-0.001, 0.03025 at one half; at 0 that would
    // be about -0.00002, yet exactly the start is expected. An unknown type gives 0, neither start
    // nor end.
    for (const Case& c : {
             Case{kIT_Linear, 0, 10, 0.25f, 2.5f},
             Case{kIT_Linear, 0, 10, 1.0f, 10.0f},
             Case{kIT_Linear, 0, 10, 2.0f, 10.0f},
             Case{kIT_Linear, 0, 10, nan, 10.0f},
             Case{kIT_Linear, 0, 10, -0.5f, -5.0f},
             Case{kIT_SCurve, 0, 1, 0.5f, 0.5f},
             Case{kIT_SCurve, 0, 1, 0.25f, 0.15625f},
             Case{kIT_Exponential, 0, 1, 0.0f, 0.0f},
             Case{kIT_Exponential, 0, 1, 0.5f, 0.030250f},
             Case{kIT_Exponential, 1, 0, 0.5f, 0.03125f},
             Case{static_cast<tCDInterpolationType>(7), 3, 5, 0.5f, 0.0f},
         }) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.t));
        EXPECT_NEAR(LDFloatInterpolator(c.type, c.start, c.end).interpolate(c.t), c.expected, 1e-6);
    }
}

// A fader that stops when complete sets the end gain first, then stops its source.
TEST(LDPropertyModifier, FaderSetsEndValueThenStopsItsSource) {
    TestHome home;
    auto engine = LDSoundEngine::create();
    ASSERT_TRUE(engine->functioning());
    const auto tone = soundtest::sine(44100, 44100);
    ASSERT_TRUE(engine->loadBufferFromData(1, tone.data(), AL_FORMAT_MONO16, 88200, 44100));
    auto source = engine->soundSourceForSound(1, 0);
    ASSERT_NE(source, nullptr);
    // The tone lasts one second; looped, it cannot end by itself, so only the fader can make
    // isPlaying() false.
    source->setLooping(true);
    ASSERT_TRUE(source->play());

    auto fader = LDSoundSourceFader::create(source, kIT_Linear, 1.0f, 0.2f);
    fader->setStopTargetWhenComplete(true);
    // 1 + (0.2 - 1) * 0.5 = 0.6.
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(source->gain(), 0.6f);
    EXPECT_TRUE(source->isPlaying());
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(source->gain(), 0.2f);
    EXPECT_FALSE(source->isPlaying());

    auto panner = LDSoundSourcePanner::create(source, kIT_Linear, -1.0f, 1.0f);
    // Replaces the end given at creation: -1 to 0 at one half is -0.5, where the old end of 1
    // would give 0.
    panner->setEndValue(0.0f);
    panner->modify(0.5f);
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);

    auto master = LDSoundEngineFader::create(engine, kIT_Linear, 1.0f, 0.0f);
    master->modify(0.75f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.25f);
}

// Logs a setter call even when the value does not change, so a needless repeat from the group
// would show up.
class RecordingMember : public LDAudioInterruptProtocol {
public:
    bool mute() const override { return m_mute; }
    void setMute(bool mute) override {
        m_mute = mute;
        changes.push_back(mute ? "mute" : "unmute");
    }
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override {
        m_enabled = enabled;
        changes.push_back(enabled ? "enable" : "disable");
    }
    std::vector<std::string> changes;

private:
    bool m_mute = false;
    bool m_enabled = true;
};

// Changes reach every member once; a member joining takes the group's state.
TEST(LDAudioInterruptTargetGroup, PassesChangesOnceAndSetsNewMembers) {
    auto group = LDAudioInterruptTargetGroup::create();
    auto first = std::make_shared<RecordingMember>();
    group->addAudioInterruptTarget(first);
    group->setMute(true);
    group->setMute(true);
    group->setMute(false);
    group->setEnabled(false);
    using Changes = std::vector<std::string>;
    // Joining accounts for the first two entries, sent although the member already had those
    // values. The second setMute(true) adds nothing.
    EXPECT_EQ(first->changes, (Changes{"unmute", "enable", "mute", "unmute", "disable"}));

    group->setMute(true);
    auto late = std::make_shared<RecordingMember>();
    group->addAudioInterruptTarget(late);
    EXPECT_TRUE(late->mute());
    EXPECT_FALSE(late->enabled());

    // A removed member hears no more: its last entry stays the mute from before, while the
    // remaining one is unmuted.
    group->removeAudioInterruptTarget(first);
    group->setMute(false);
    EXPECT_EQ(first->changes.back(), "mute");
    EXPECT_FALSE(late->mute());
}

}  // namespace
