/*
 * Drives the game's audio facade with real files and checks the effect on the sound engine beneath
 * it. Plays go in through LumoAudio::SimpleAudioEngine and answer an effect id; the global
 * SimpleAudioEngine turns that id into an OpenAL source, whose state the tests read directly.
 * These objects are shared by the whole process, so the fixture ends the engine and resets the
 * audio session after each of its tests. One test works on a buffer manager of its own, and the
 * last renders through a loopback device.
 */
#include "engine/audio/LDAudioManager.h"
#include "engine/audio/LDBufferManager.h"
#include "engine/audio/LDSoundEngine.h"
#include "engine/audio/LumoAudioSimpleAudioEngine.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/audio/tests/SoundFixtures.h"
#include "engine/platform/FileUtils.h"
#include "platform/core/ProgrammingError.h"
#include "platform/media/AudioSession.h"
#include "platform/media/OpenALDevice.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The game's audio facade over the real sound engine (OpenAL's null output), with effect files
// made by sox in a private folder.
class SimpleAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::media::AudioSession::sharedInstance().resetForTesting();
        soundtest::make({"sox", "-n", "-r", "22050", "-c", "1", "-b", "16", (home.path() / "click.wav").string(),
                         "synth", "0.1", "sine", "880"});
        // Text under a .wav name: a file that exists but cannot be loaded as a sound.
        std::ofstream(home.path() / "broken.wav") << "not a sound";
    }
    // Runs before home is destroyed, so the engine ends while its effect files are still there.
    void TearDown() override {
        SimpleAudioEngine::end();
        plat::media::AudioSession::sharedInstance().resetForTesting();
    }
    std::string file(const std::string& name) const { return (home.path() / name).string(); }

    TestHome home;
    // Fetched while the fixture is constructed, which is before SetUp runs.
    LumoAudio::SimpleAudioEngine* audio = LumoAudio::SimpleAudioEngine::getInstance();
};

// Values outside the range are pulled to the nearer end and read back that way: 1.5 as 1, -0.2 as
// 0.
TEST_F(SimpleAudioEngineTest, VolumesAreClampedToZeroToOne) {
    const std::vector<std::pair<float, float>> cases = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.5f}};
    for (const auto& [asked, kept] : cases) {
        audio->setBackgroundMusicVolume(asked);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), kept) << asked;
        audio->setEffectsVolume(asked);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), kept) << asked;
    }
}

TEST_F(SimpleAudioEngineTest, EffectsLoadOnceAndBadOnesPlayNothing) {
    const uint32_t first = audio->playEffect(file("click.wav").c_str(), false, 1.0f, 0.0f, 1.0f);
    EXPECT_NE(first, CD_MUTE);
    EXPECT_NE(first, CD_NO_SOURCE);

    // The file is not read again: spoiling it leaves its loaded sound playable under the same id.
    fs::copy_file(file("broken.wav"), file("click.wav"), fs::copy_options::overwrite_existing);
    const uint32_t second = audio->playEffect(file("click.wav").c_str(), false, 1.0f, 0.0f, 1.0f);
    EXPECT_NE(second, CD_MUTE);
    EXPECT_NE(second, CD_NO_SOURCE);
    auto* engine = SimpleAudioEngine::sharedEngine();
    // The first file loaded has sound id 0. Its 0.1 s at 22050 Hz is 2205 frames of two bytes, so
    // 4410 bytes, unchanged by the spoiled file.
    EXPECT_EQ(engine->soundEngine()->bufferSizeInBytes(0), 2 * 2205);

    EXPECT_EQ(audio->playEffect(file("broken.wav").c_str(), false, 1.0f, 0.0f, 1.0f), CD_MUTE);
    // A null name plays as mute; the two calls after it return nothing, so they only have to come
    // back.
    EXPECT_EQ(audio->playEffect(nullptr, false, 1.0f, 0.0f, 1.0f), CD_MUTE);
    audio->preloadEffect(nullptr);
    audio->playBackgroundMusic(nullptr, true);

    // Unloading a file that was never loaded must not touch the sounds that are, so id 0 stays
    // valid until its own file is named.
    audio->unloadEffect(file("never-loaded.wav").c_str());
    EXPECT_TRUE(engine->soundEngine()->validateBufferId(0));
    audio->unloadEffect(file("click.wav").c_str());
    EXPECT_FALSE(engine->soundEngine()->validateBufferId(0));
}

TEST_F(SimpleAudioEngineTest, RelativeNamesResolveThroughTheFileUtilities) {
    fs::create_directories(home.path() / "res" / "sfx");
    fs::copy_file(file("click.wav"), home.path() / "res" / "sfx" / "ping.wav");
    auto* files = lumo2d::FileUtils::getInstance();
    // The search paths belong to a shared object, so they are saved here and put back before the
    // check, leaving later tests unaffected.
    const auto searchPaths = files->getSearchPaths();
    files->setSearchPaths({(home.path() / "res").string()});
    const uint32_t played = audio->playEffect("sfx/ping.wav", false, 1.0f, 0.0f, 1.0f);
    files->setSearchPaths(searchPaths);
    EXPECT_NE(played, CD_MUTE);
}

TEST_F(SimpleAudioEngineTest, ASecondInstanceIsAProgrammingError) {
    // Makes sure one instance exists, so that the create call below is the second.
    SimpleAudioEngine::sharedEngine();
    try {
        SimpleAudioEngine::create();
        FAIL() << "a second engine was made";
    } catch (const plat::ProgrammingError& error) {
        EXPECT_NE(std::string(error.what()).find("Attempted to allocate a second instance of a singleton."),
                  std::string::npos);
    }
    EXPECT_THROW(LDAudioManager::create(1), plat::ProgrammingError);
}

// An effect's id names that play only: once its source plays another effect, stopping, pausing or
// resuming the old id leaves the new one alone.
TEST_F(SimpleAudioEngineTest, AnEndedEffectsIdLeavesTheSoundOnItsReusedSourceAlone) {
    auto* engine = SimpleAudioEngine::sharedEngine();
    // Looped, because a 0.1 s one-shot could end by itself before its state is read.
    const uint32_t old = audio->playEffect(file("click.wav").c_str(), true, 1.0f, 0.0f, 1.0f);
    const uint32_t source = engine->sourceOfEffect(old);
    ASSERT_NE(source, 0u);
    audio->stopEffect(old);
    uint32_t fresh = 0;
    // Sources are handed out in turn, so the stopped one comes back only after the others. The
    // loop allows CD_SOURCE_LIMIT + 1 plays, one more than there are sources, and ends early once
    // the newest effect sits on the old source.
    for (int play = 0; play <= CD_SOURCE_LIMIT && engine->sourceOfEffect(fresh) != source; ++play) {
        fresh = audio->playEffect(file("click.wav").c_str(), true, 1.0f, 0.0f, 1.0f);
    }
    ASSERT_EQ(engine->sourceOfEffect(fresh), source) << "the source came round again";
    EXPECT_NE(fresh, old);
    EXPECT_EQ(engine->sourceOfEffect(old), 0u);
    const auto state = [&] {
        ALint value = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &value);
        return value;
    };
    audio->pauseEffect(old);
    audio->stopEffect(old);
    EXPECT_EQ(state(), AL_PLAYING);
    audio->pauseEffect(fresh);
    EXPECT_EQ(state(), AL_PAUSED);
    // Resuming shows something only on a paused source, hence the pause of the fresh effect first;
    // the old id must not wake it.
    audio->resumeEffect(old);
    EXPECT_EQ(state(), AL_PAUSED);
    audio->resumeEffect(fresh);
    audio->stopEffect(fresh);
    EXPECT_EQ(state(), AL_STOPPED);
}

// Sound ids are given out in order, and freed ones again, the last freed first.
TEST_F(SimpleAudioEngineTest, BufferManagerRecyclesIdsLastFreedFirst) {
    auto engine = LDAudioManager::sharedManager()->soundEngine();
    LDBufferManager buffers(engine);
    // The manager tells sounds apart by path, so six copies of one file count as six sounds.
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        fs::copy_file(file("click.wav"), file(std::string(name) + ".wav"));
    }
    // With true, a file not yet known is loaded and given an id; with false, as further down, the
    // answer is -1 and nothing is loaded.
    auto id = [&](const char* name) { return buffers.bufferForFile(file(std::string(name) + ".wav"), true); };
    EXPECT_EQ(id("a"), 0);
    EXPECT_EQ(id("b"), 1);
    EXPECT_EQ(id("c"), 2);
    buffers.releaseBufferForFile(file("b.wav"));
    EXPECT_EQ(id("d"), 1);
    // Frees 0 and then 2, so e gets 2 and f gets 0. Likewise d took the freed 1 above rather than
    // the unused 3.
    buffers.releaseBufferForFile(file("a.wav"));
    buffers.releaseBufferForFile(file("c.wav"));
    EXPECT_EQ(id("e"), 2);
    EXPECT_EQ(id("f"), 0);

    EXPECT_EQ(buffers.bufferForFile(file("click.wav"), false), -1);
    EXPECT_FALSE(engine->validateBufferId(3));
    // A failed load gives its id back: the next file gets it.
    EXPECT_EQ(buffers.bufferForFile(file("broken.wav"), true), -1);
    EXPECT_EQ(buffers.bufferForFile(file("click.wav"), true), 3);
}

// Effects on a loopback device: a looping effect is still playing after three times its length
// has been mixed, and stops when told.
TEST(SimpleAudioEngineLoopback, LoopingEffectPlaysUntilStopped) {
    TestHome home;
    plat::media::AudioSession::sharedInstance().resetForTesting();
    constexpr int kRate = 44100;
    // Opened before the engine is first used, so that the effect plays on it. A loopback device
    // mixes only when render is called, which makes the length mixed exact.
    auto device = plat::media::OpenALDevice::openLoopback(kRate);
    ASSERT_NE(device, nullptr);
    const auto path = (home.path() / "beep.wav").string();
    soundtest::make({"sox", "-n", "-r", "44100", "-c", "1", "-b", "16", path, "synth", "0.1", "sine", "440"});

    auto* audio = LumoAudio::SimpleAudioEngine::getInstance();
    const uint32_t sound = audio->playEffect(path.c_str(), true, 1.0f, 0.0f, 1.0f);
    ASSERT_NE(sound, CD_MUTE);
    ASSERT_NE(sound, CD_NO_SOURCE);
    const ALuint source = SimpleAudioEngine::sharedEngine()->sourceOfEffect(sound);
    ASSERT_NE(source, 0u);
    // 0.3 s at 44100 Hz is 13230 frames, with two floats for each frame: 26460 values.
    std::vector<float> mixed(static_cast<size_t>(kRate) * 3 / 10 * 2);
    ASSERT_TRUE(device->render(mixed.data(), kRate * 3 / 10));
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    double energy = 0;
    // Sums the squares of the last 1000 frames, about 23 ms or ten periods of the tone; an effect
    // that had ended would leave silence there.
    for (size_t i = mixed.size() - 2000; i < mixed.size(); ++i) {
        energy += mixed[i] * mixed[i];
    }
    EXPECT_GT(energy, 1.0);  // still sounding at the end

    audio->stopEffect(sound);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    // The engine ends first, while this test still holds the device it played on.
    SimpleAudioEngine::end();
    device.reset();
}

}  // namespace
