#include "engine/audio/LDBufferLoadRequest.h"
#include "engine/audio/LDSoundEngine.h"
#include "engine/audio/LDSoundSource.h"
#include "engine/audio/tests/SoundFixtures.h"
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/OpenALDevice.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <chrono>
#include <climits>
#include <future>
#include <set>

namespace {

constexpr int kRate = 44100;

class LDSoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = LDSoundEngine::create();
        ASSERT_TRUE(engine->functioning());
        ASSERT_EQ(engine->sourceTotal(), CD_SOURCE_LIMIT);
        ASSERT_TRUE(load(1));
    }

    bool load(int soundId) {
        return engine->loadBufferFromData(soundId, tone.data(), AL_FORMAT_MONO16, static_cast<int32_t>(tone.size() * 2),
                                          kRate);
    }
    uint32_t playLooped(int sourceGroupId) { return engine->playSound(1, sourceGroupId, 1.0f, 0.0f, 1.0f, true); }
    static ALint state(uint32_t sourceId) {
        ALint value = 0;
        alGetSourcei(sourceId, AL_SOURCE_STATE, &value);
        return value;
    }
    void defineGroups(std::vector<int> sizes) {
        engine->defineSourceGroups(sizes.data(), static_cast<int>(sizes.size()));
    }

    TestHome home;
    std::vector<int16_t> tone = soundtest::sine(kRate, kRate);
    std::shared_ptr<LDSoundEngine> engine;
};

// The table grows by the smallest multiple of 16 that takes the new id.
TEST_F(LDSoundEngineTest, BufferTableGrowsInStepsOfSixteen) {
    EXPECT_EQ(engine->bufferTotal(), CD_BUFFERS_START);
    ASSERT_TRUE(load(64));
    EXPECT_EQ(engine->bufferTotal(), 80);
    ASSERT_TRUE(load(80));
    EXPECT_EQ(engine->bufferTotal(), 96);
    EXPECT_TRUE(engine->validateBufferId(64));
    EXPECT_TRUE(engine->validateBufferId(80));

    auto fresh = LDSoundEngine::create();
    ASSERT_TRUE(fresh->loadBufferFromData(100, tone.data(), AL_FORMAT_MONO16, 2000, kRate));
    EXPECT_EQ(fresh->bufferTotal(), 112);
    EXPECT_FALSE(fresh->loadBufferFromData(-1, tone.data(), AL_FORMAT_MONO16, 2000, kRate));
}

// An id far past the table would grow it without bound (or overflow its total): refused, table kept.
TEST_F(LDSoundEngineTest, SoundIdsPastTheLimitAreRefused) {
    for (int soundId : {LDSoundEngine::kBufferTotalLimit, INT_MAX}) {
        SCOPED_TRACE(soundId);
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(load(soundId));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "lumo2d: LDSoundEngine::loadBufferFromData: sound id " +
                                                                std::to_string(soundId) +
                                                                " is past the limit of 65536 buffers\n");
        EXPECT_EQ(engine->bufferTotal(), CD_BUFFERS_START);
        EXPECT_FALSE(engine->validateBufferId(soundId));
    }
}

// Only loaded buffers play: empty, failed and unknown ids answer CD_MUTE, never a source.
TEST_F(LDSoundEngineTest, BuffersThatAreNotLoadedPlayAsMute) {
    EXPECT_FALSE(engine->loadBufferFromData(5, nullptr, AL_FORMAT_MONO16, 100, kRate));
    EXPECT_FALSE(engine->loadBufferFromData(6, tone.data(), 0x1234, 100, kRate));
    EXPECT_FALSE(engine->loadBuffer(7, "/nonexistent/sound.wav"));
    for (int soundId : {3, 5, 6, 7, -1, 10'000}) {
        SCOPED_TRACE(soundId);
        EXPECT_EQ(engine->playSound(soundId, 0, 1.0f, 0.0f, 1.0f, false), CD_MUTE);
    }
    EXPECT_EQ(engine->soundSourceForSound(10'000, 0), nullptr);
    EXPECT_EQ(engine->soundSourceForSound(-1, 0), nullptr);

    ASSERT_TRUE(engine->unloadBuffer(1));
    EXPECT_EQ(engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, false), CD_MUTE);
    EXPECT_FALSE(engine->unloadBuffer(10'000));
}

// An interruptible group hands its sources out in turn and takes a playing one again.
TEST_F(LDSoundEngineTest, InterruptibleGroupHandsSourcesOutInTurn) {
    defineGroups({2, 30});
    const uint32_t first = playLooped(0);
    const uint32_t second = playLooped(0);
    const uint32_t third = playLooped(0);
    EXPECT_NE(first, second);
    EXPECT_NE(first, CD_NO_SOURCE);
    EXPECT_NE(second, CD_NO_SOURCE);
    EXPECT_EQ(third, first);
    EXPECT_EQ(state(third), AL_PLAYING);
}

// A non-interruptible group takes only sources that are not playing; a reserved source is skipped
// until its sound source goes.
TEST_F(LDSoundEngineTest, BusyAndReservedSourcesAreNotTaken) {
    defineGroups({2, 2});
    engine->setSourceGroupNonInterruptible(0, true);
    const uint32_t a = playLooped(0);
    const uint32_t b = playLooped(0);
    EXPECT_NE(a, b);
    EXPECT_EQ(playLooped(0), CD_NO_SOURCE);
    engine->stopSound(a);
    EXPECT_EQ(playLooped(0), a);

    auto reserved = engine->soundSourceForSound(1, 1);
    ASSERT_NE(reserved, nullptr);
    const uint32_t other = playLooped(1);
    EXPECT_NE(other, reserved->sourceId());
    EXPECT_EQ(playLooped(1), other);
    EXPECT_EQ(playLooped(1), other);
    reserved.reset();
    std::set<uint32_t> seen{playLooped(1), playLooped(1)};
    EXPECT_EQ(seen.size(), 2u);
}

// Silencing a group stops what it plays and mutes its plays until the flag is cleared.
TEST_F(LDSoundEngineTest, SilencedGroupStopsAndAnswersMute) {
    const uint32_t playing = playLooped(0);
    ASSERT_EQ(state(playing), AL_PLAYING);
    engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_EQ(state(playing), AL_STOPPED);
    EXPECT_EQ(playLooped(0), CD_MUTE);

    engine->setSourceGroupEnabled(0, false);
    EXPECT_EQ(state(playLooped(0)), AL_PLAYING);

    engine->setEnabled(false);
    EXPECT_EQ(playLooped(0), CD_MUTE);
}

// The master gain is the listener's; muting keeps it aside and a gain set meanwhile comes back.
TEST_F(LDSoundEngineTest, MasterGainSurvivesMute) {
    auto listenerGain = [] {
        ALfloat gain = -1.0f;
        alGetListenerf(AL_GAIN, &gain);
        return gain;
    };
    engine->setMasterGain(0.5f);
    engine->setMute(true);
    EXPECT_EQ(listenerGain(), 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f);

    engine->setMute(true);
    engine->setMasterGain(0.3f);
    EXPECT_EQ(listenerGain(), 0.0f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(listenerGain(), 0.3f);
    EXPECT_TRUE(engine->getGainWorks());
}

// Duration = factor of the format x bytes / frequency; ids that are not loaded give -1.
TEST_F(LDSoundEngineTest, BufferDurationsSizesAndFrequencies) {
    struct Case {
        int32_t format;
        int32_t bytes;
        int32_t rate;
    };
    std::vector<uint8_t> data(88'200);
    for (const Case& c : {Case{AL_FORMAT_STEREO16, 88'200, 22'050}, Case{AL_FORMAT_MONO8, 44'100, 44'100},
                          Case{AL_FORMAT_MONO16, 88'200, 44'100}, Case{AL_FORMAT_STEREO8, 88'200, 44'100}}) {
        SCOPED_TRACE(c.format);
        ASSERT_TRUE(engine->loadBufferFromData(9, data.data(), c.format, c.bytes, c.rate));
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(9), 1.0f);
        EXPECT_EQ(engine->bufferSizeInBytes(9), c.bytes);
        EXPECT_EQ(engine->bufferFrequencyInHertz(9), c.rate);
    }
    for (int soundId : {2, 500}) {
        EXPECT_EQ(engine->bufferDurationInSeconds(soundId), -1.0f);
        EXPECT_EQ(engine->bufferSizeInBytes(soundId), -1);
        EXPECT_EQ(engine->bufferFrequencyInHertz(soundId), -1);
    }
}

// Resume plays only a paused source; a stopped one stays stopped.
TEST_F(LDSoundEngineTest, ResumeOnlyResumesPausedSources) {
    const uint32_t source = playLooped(0);
    engine->stopSound(source);
    engine->resumeSound(source);
    EXPECT_EQ(state(source), AL_STOPPED);

    const uint32_t again = playLooped(0);
    engine->pauseSound(again);
    EXPECT_EQ(state(again), AL_PAUSED);
    engine->resumeSound(again);
    EXPECT_EQ(state(again), AL_PLAYING);

    engine->pauseAllSounds();
    EXPECT_EQ(state(again), AL_PAUSED);
    engine->resumeAllSounds();
    EXPECT_EQ(state(again), AL_PLAYING);
    engine->stopAllSounds();
    EXPECT_EQ(state(again), AL_STOPPED);
}

// Group sizes past the sources made, empty groups and unknown group ids are refused without harm.
TEST_F(LDSoundEngineTest, OutOfRangeGroupsAreRefusedSafely) {
    defineGroups({30, 10, 0});
    EXPECT_EQ(engine->sourceGroupTotal(), 3u);
    engine->setSourceGroupNonInterruptible(1, true);
    EXPECT_NE(playLooped(1), CD_NO_SOURCE);
    EXPECT_NE(playLooped(1), CD_NO_SOURCE);
    EXPECT_EQ(playLooped(1), CD_NO_SOURCE);  // only sources 30 and 31 exist
    EXPECT_EQ(playLooped(2), CD_NO_SOURCE);

    for (int sourceGroupId : {5, -1}) {
        SCOPED_TRACE(sourceGroupId);
        EXPECT_EQ(playLooped(sourceGroupId), CD_NO_SOURCE);
        EXPECT_EQ(engine->soundSourceForSound(1, sourceGroupId), nullptr);
        engine->setSourceGroupEnabled(sourceGroupId, true);
        EXPECT_FALSE(engine->sourceGroupEnabled(sourceGroupId));
        engine->stopSourceGroup(sourceGroupId);
    }

    plat::Value sizes(Json::arrayValue);
    sizes.append(4);
    sizes.append("x");
    sizes.append(2);
    engine->defineSourceGroups(sizes);
    ASSERT_EQ(engine->sourceGroupTotal(), 3u);
    EXPECT_EQ(playLooped(1), CD_NO_SOURCE);
    EXPECT_NE(playLooped(2), CD_NO_SOURCE);
}

// A reserved source plays its sound under direct control; muting keeps a gain set meanwhile.
TEST_F(LDSoundEngineTest, ReservedSourceControlsItsSound) {
    auto source = engine->soundSourceForSound(1, 0);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->soundId(), 1);
    EXPECT_FLOAT_EQ(source->gain(), 1.0f);
    EXPECT_FALSE(source->looping());
    EXPECT_FLOAT_EQ(source->durationInSeconds(), 1.0f);

    source->setLooping(true);
    source->setPan(-0.5f);
    source->setPitch(1.5f);
    EXPECT_TRUE(source->looping());
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    ASSERT_TRUE(source->play());
    EXPECT_TRUE(source->isPlaying());

    source->setMute(true);
    source->setGain(0.25f);
    EXPECT_FLOAT_EQ(source->gain(), 0.25f);
    ALfloat actual = -1.0f;
    alGetSourcef(source->sourceId(), AL_GAIN, &actual);
    EXPECT_EQ(actual, 0.0f);
    source->setMute(false);
    EXPECT_FLOAT_EQ(source->gain(), 0.25f);

    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(source->play());
    EXPECT_EQ(source->lastError(), AL_NO_ERROR);
}

// A play that fails while no context is current answers CD_NO_SOURCE and posts kLDN_BadAlContext.
TEST_F(LDSoundEngineTest, PlayWithoutContextPostsBadContext) {
    auto source = engine->soundSourceForSound(1, 0);
    ASSERT_NE(source, nullptr);
    int posted = 0;
    auto& center = plat::NotificationCenter::defaultCenter();
    const auto token = center.addObserver(kLDN_BadAlContext, nullptr, [&](const plat::Notification&) { ++posted; });
    alcMakeContextCurrent(nullptr);
    const uint32_t played = playLooped(0);
    const bool sourcePlayed = source->play();
    alcMakeContextCurrent(engine->openALContext());
    center.removeObserver(token);

    EXPECT_EQ(played, CD_NO_SOURCE);
    EXPECT_FALSE(sourcePlayed);
    EXPECT_EQ(posted, 2);
    EXPECT_NE(playLooped(0), CD_NO_SOURCE);
}

// An asynchronous load of nothing still completes: progress 1 and the notification.
TEST_F(LDSoundEngineTest, AsynchronousLoadOfNothingCompletes) {
    std::promise<void> posted;
    auto& center = plat::NotificationCenter::defaultCenter();
    const auto token =
        center.addObserver(kLDN_AsynchLoadComplete, nullptr, [&](const plat::Notification&) { posted.set_value(); });
    engine->loadBuffersAsynchronously({});
    const auto status = posted.get_future().wait_for(std::chrono::seconds(30));
    center.removeObserver(token);
    ASSERT_EQ(status, std::future_status::ready);
    EXPECT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_TRUE(soundtest::releaseAndWait(engine));
}

// The engine opens the shared device at the mixer rate, and closing leaves it to its other users.
TEST(LDSoundEngineDevice, OpensAtTheMixerRateAndLeavesASharedDeviceOpen) {
    TestHome home;
    LDSoundEngine::setMixerSampleRate(22050.0f);
    auto engine = LDSoundEngine::create();
    LDSoundEngine::setMixerSampleRate(CD_DEFAULT_MIXER_RATE);
    ASSERT_TRUE(engine->functioning());
    auto device = plat::media::OpenALDevice::current();
    ASSERT_NE(device, nullptr);
    ALCint frequency = 0;
    alcGetIntegerv(device->device(), ALC_FREQUENCY, 1, &frequency);
    EXPECT_EQ(frequency, 22050);

    engine.reset();
    EXPECT_EQ(alcGetCurrentContext(), device->context());
    device.reset();
    EXPECT_EQ(plat::media::OpenALDevice::current(), nullptr);
}

// On the output device (OpenAL Soft's null driver in the tests' environment, which mixes in real
// time), the engine holds the device mixing only while one of its sounds plays: at rest it is
// paused, a play resumes it, and the first check after the last sound's end lets it go. A looped
// sound holds it until stopped; a reserved source's sound holds it until it ends.
TEST(LDSoundEngineDevice, TheDeviceMixesOnlyWhileASoundPlays) {
    TestHome home;
    plat::testing::ManualClock clock;
    auto engine = LDSoundEngine::create();
    auto device = plat::media::OpenALDevice::current();
    if (!device || !device->context() || device->isLoopback()) {
        GTEST_SKIP() << "no OpenAL output device";
    }
    const std::vector<int16_t> blip = soundtest::sine(kRate / 10, kRate);
    ASSERT_TRUE(
        engine->loadBufferFromData(1, blip.data(), AL_FORMAT_MONO16, static_cast<int32_t>(blip.size() * 2), kRate));
    EXPECT_TRUE(device->isPaused()) << "mixing with nothing played";
    const auto playing = [](uint32_t sourceId) {
        ALint state = 0;
        alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    };

    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE("one-shot, pass " + std::to_string(pass));
        const uint32_t sound = engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, false);
        ASSERT_NE(sound, CD_NO_SOURCE);
        EXPECT_FALSE(device->isPaused());
        ASSERT_TRUE(plat::testing::waitUntil([&] { return !playing(sound); })) << "never mixed to its end";
        EXPECT_FALSE(device->isPaused()) << "let go before the check";
        clock.advance(LDSoundEngine::kSilenceCheckSeconds);
        EXPECT_TRUE(device->isPaused()) << "mixing on after the sound ended";
    }

    const uint32_t looped = engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, true);
    clock.advance(4 * LDSoundEngine::kSilenceCheckSeconds);
    EXPECT_TRUE(playing(looped));
    EXPECT_FALSE(device->isPaused()) << "a looped sound lost its mixing";
    engine->pauseSound(looped);
    clock.advance(LDSoundEngine::kSilenceCheckSeconds);
    EXPECT_TRUE(device->isPaused()) << "mixing for a paused sound";
    engine->resumeSound(looped);
    EXPECT_FALSE(device->isPaused());
    engine->stopSound(looped);
    clock.advance(LDSoundEngine::kSilenceCheckSeconds);
    EXPECT_TRUE(device->isPaused());

    auto source = engine->soundSourceForSound(1, 0);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->play());
    EXPECT_FALSE(device->isPaused());
    ASSERT_TRUE(plat::testing::waitUntil([&] { return !source->isPlaying(); }));
    clock.advance(LDSoundEngine::kSilenceCheckSeconds);
    EXPECT_TRUE(device->isPaused());
}

}  // namespace
