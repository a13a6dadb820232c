/*
 * Exercises two things: how sound paths resolve to bundle files, and how the engine copes when a
 * loader adds buffers while sounds play. The first test points the main bundle at a private
 * folder, looks paths up in it and loads a sound by its relative name. The second hands over a
 * batch of load requests, then plays and polls until the completion notification sets an atomic
 * flag.
 */
#include "engine/audio/LDBufferLoadRequest.h"
#include "engine/audio/LDSoundEngine.h"
#include "engine/audio/LDUtilities.h"
#include "engine/audio/tests/SoundFixtures.h"
#include "platform/core/NotificationCenter.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Points the main bundle at a folder while it lives.
class BundleAt {
public:
    explicit BundleAt(const fs::path& root) {
        if (const char* previous = std::getenv("LUMORA_BUNDLE")) {
            // Copied into a string at once, since the setenv below may invalidate the pointer
            // getenv gave.
            m_previous = previous;
        }
        setenv("LUMORA_BUNDLE", root.c_str(), 1);
        plat::Bundle::resetForTesting();
    }
    ~BundleAt() {
        if (m_previous) {
            setenv("LUMORA_BUNDLE", m_previous->c_str(), 1);
        } else {
            unsetenv("LUMORA_BUNDLE");
        }
        plat::Bundle::resetForTesting();
    }

private:
    // Empty when the variable was not set at all, so the destructor removes it instead of leaving
    // an empty value.
    std::optional<std::string> m_previous;
};

// Relative paths are bundle resources; absolute and unknown ones stay as they are.
TEST(LDUtilities, RelativePathsAreBundleResources) {
    TestHome home;
    fs::create_directories(home.path() / "bundle" / "sounds");
    soundtest::make({"sox", "-n", "-r", "8000", "-c", "1", "-b", "8",
                     (home.path() / "bundle" / "sounds" / "pop.wav").string(), "synth", "0.01", "sine", "440"});
    // Declared after home and so destroyed before it: the variable stops pointing into the folder
    // while home still exists.
    BundleAt bundle(home.path() / "bundle");

    EXPECT_EQ(fs::path(LDUtilities::fullPathFromRelativePath("sounds/pop.wav")),
              fs::canonical(home.path() / "bundle" / "sounds" / "pop.wav"));
    EXPECT_EQ(LDUtilities::fullPathFromRelativePath("/abs/pop.wav"), "/abs/pop.wav");
    EXPECT_EQ(LDUtilities::fullPathFromRelativePath("sounds/none.wav"), "sounds/none.wav");
    EXPECT_EQ(LDUtilities::fullPathFromRelativePath("../outside.wav"), "../outside.wav");

    auto engine = LDSoundEngine::create();
    ASSERT_TRUE(engine->functioning());
    ASSERT_TRUE(engine->loadBuffer(2, "sounds/pop.wav"));
    // 0.01 s at 8000 Hz is 80 frames of one byte each.
    EXPECT_EQ(engine->bufferSizeInBytes(2), 80);
    EXPECT_EQ(engine->bufferFrequencyInHertz(2), 8000);
}

// The loader grows the table and fills ids 64 to 200 while the main thread keeps playing id 1:
// entries a player holds never move, and progress ends at 1 with the notification.
TEST(LDSoundEngineThreads, LoaderGrowsTheTableWhileTheMainThreadPlays) {
    TestHome home;
    const fs::path wav = home.path() / "pop.wav";
    soundtest::make({"sox", "-n", "-r", "22050", "-c", "1", "-b", "16", wav.string(), "synth", "0.01", "sine", "440"});
    auto engine = LDSoundEngine::create();
    ASSERT_TRUE(engine->functioning());
    const auto tone = soundtest::sine(4410, 44100);
    ASSERT_TRUE(engine->loadBufferFromData(1, tone.data(), AL_FORMAT_MONO16, 8820, 44100));

    std::vector<std::shared_ptr<LDBufferLoadRequest>> requests;
    for (int soundId = 64; soundId <= 200; ++soundId) {
        requests.push_back(LDBufferLoadRequest::create(soundId, wav.string()));
    }
    std::atomic<bool> complete{false};
    auto& center = plat::NotificationCenter::defaultCenter();
    // Registered before the load starts; a load that finished earlier would go unnoticed and the
    // loop below would never end.
    const auto token =
        center.addObserver(kLDN_AsynchLoadComplete, nullptr, [&](const plat::Notification&) { complete = true; });
    engine->loadBuffersAsynchronously(requests);

    int plays = 0;
    int refused = 0;
    float lastProgress = 0.0f;
    while (!complete) {
        refused += engine->playSound(1, 0, 1.0f, 0.0f, 0.1f, false) == CD_NO_SOURCE;
        ++plays;
        const float progress = engine->asynchLoadProgress();
        // Progress may stand still between two polls but must not fall.
        EXPECT_GE(progress, lastProgress);
        lastProgress = progress;
        // The answer is not used: the call sweeps ids 0 to 255, past the final total of 208, to
        // read the table while it grows.
        engine->validateBufferId(plays % 256);
    }
    center.removeObserver(token);

    EXPECT_EQ(refused, 0);
    EXPECT_GT(plays, 0);
    EXPECT_EQ(engine->asynchLoadProgress(), 1.0f);
    // 208 is the smallest multiple of 16 that has room for id 200.
    EXPECT_EQ(engine->bufferTotal(), 208);
    for (int soundId = 64; soundId <= 200; ++soundId) {
        ASSERT_TRUE(engine->validateBufferId(soundId)) << soundId;
    }
    EXPECT_EQ(engine->bufferSizeInBytes(200), 440);
    EXPECT_TRUE(soundtest::releaseAndWait(engine));
}

}  // namespace
