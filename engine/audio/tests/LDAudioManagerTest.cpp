/*
 * Runs the shared audio manager against the process-wide audio session, whose testing hooks stand
 * in for other audio, interruptions and refused activation. A test usually gets its manager from
 * manager(mode), drives it directly, through those hooks or through posted notifications, and
 * reads the outcome back from the session, the music source and its player. Session, notification
 * center and manager outlive a single test, so the fixture resets what it can on both sides.
 * Positions and fade fractions are set by hand instead of being waited for.
 */
#include "engine/audio/LDAudioManager.h"
#include "engine/audio/LDLongAudioSourceFader.h"
#include "engine/audio/LDSoundEngine.h"
#include "engine/audio/tests/SoundFixtures.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/ManualClock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <AL/alc.h>

#include <atomic>
#include <thread>

namespace {

using plat::media::AudioSession;

class LDAudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override { session().resetForTesting(); }
    void TearDown() override {
        // Ending the manager makes the next test start with a new one. The mode is then put back
        // because WithOtherAudioMusicIsLoadedButNotPlayed calls sharedManager() without
        // configuring any.
        LDAudioManager::end();
        LDAudioManager::configure(LDAudioManager::kModeMusicWhenNoOtherAudio);
        session().resetForTesting();
    }
    static AudioSession& session() { return AudioSession::sharedInstance(); }
    // The mode is configured before the shared manager is first asked for, so that a manager made
    // by this call starts in it.
    std::shared_ptr<LDAudioManager> manager(int32_t mode) {
        LDAudioManager::configure(mode);
        return LDAudioManager::sharedManager();
    }
    // 200 s of silence, small on disk.
    std::string silentTrack() {
        // One 8-bit channel at 8000 frames a second comes to about 1.6 MB for the 200 s. The
        // length keeps the playing tests stable: a track that runs for a moment moves its position
        // by a tiny fraction only.
        auto path = (home.path() / "silence.wav").string();
        soundtest::make({"sox", "-n", "-r", "8000", "-c", "1", "-b", "8", path, "trim", "0", "200"});
        return path;
    }

    // Destroyed after TearDown(), so the manager is ended before the directory object holding its
    // track goes away.
    TestHome home;
};

TEST_F(LDAudioManagerTest, ModesPickTheSessionCategory) {
    // No other audio plays here, so mode 2 gets SoloAmbient; the next test shows the same mode
    // falling back to Ambient. Mode 7 lies outside the 0 to 4 covered by the other rows and is
    // treated like 1 and 2.
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {0, plat::media::AVAudioSessionCategoryAmbient},       {1, plat::media::AVAudioSessionCategorySoloAmbient},
        {2, plat::media::AVAudioSessionCategorySoloAmbient},   {3, plat::media::AVAudioSessionCategoryPlayback},
        {4, plat::media::AVAudioSessionCategoryPlayAndRecord}, {7, plat::media::AVAudioSessionCategorySoloAmbient},
    };
    // One manager goes through all the rows, so each setMode() has to replace the category left by
    // the row before.
    auto made = manager(0);
    for (const auto& [mode, category] : cases) {
        made->setMode(mode);
        EXPECT_EQ(session().category(), category) << mode;
        EXPECT_EQ(made->willPlayBackgroundMusic(), mode != 0) << mode;
    }
}

TEST_F(LDAudioManagerTest, WithOtherAudioMusicIsLoadedButNotPlayed) {
    // Must be set before the manager is made: the category checked below is chosen during
    // creation, with no later setMode() to correct it.
    session().setOtherAudioPlayingForTesting(true);
    int posted = 0;
    // Added before the manager exists, since the notification is posted while it is being created.
    // The block holds a reference to the local counter, so the observer is removed before the test
    // ends.
    auto token = plat::NotificationCenter::defaultCenter().addObserver("kLDN_AudioManagerInitialised", nullptr,
                                                                       [&](const plat::Notification&) { ++posted; });
    auto made = LDAudioManager::sharedManager();  // mode 2 when none was configured
    plat::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(LDAudioManager::sharedManagerState(), LDAudioManager::kStateInitialised);
    EXPECT_EQ(session().category(), plat::media::AVAudioSessionCategoryAmbient);
    EXPECT_FALSE(made->willPlayBackgroundMusic());

    // The request still opens the file and makes a player; only the start is withheld, which is
    // why the state is loaded and not playing.
    made->playBackgroundMusic(silentTrack(), true);
    EXPECT_EQ(made->backgroundMusic()->state(), LDLongAudioSource::kLASStateLoaded);
    ASSERT_NE(made->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(made->isBackgroundMusicPlaying());
}

TEST_F(LDAudioManagerTest, InitAsynchronouslyCreatesTheManagerOnceOnAnotherThread) {
    // Atomic because the observer writes both values on the creating thread while this thread
    // reads them.
    std::atomic<int> posted{0};
    // Starts as true, so the check at the end passes only if the observer really ran and saw
    // another thread.
    std::atomic<bool> onMain{true};
    const auto mainThread = std::this_thread::get_id();
    auto token = plat::NotificationCenter::defaultCenter().addObserver(
        "kLDN_AudioManagerInitialised", nullptr, [&](const plat::Notification&) {
            ++posted;
            onMain = std::this_thread::get_id() == mainThread;
        });
    LDAudioManager::initAsynchronously(LDAudioManager::kModePlayAndRecord);
    LDAudioManager::initAsynchronously(LDAudioManager::kModeEffectsOnly);  // ignored: already under way
    ASSERT_TRUE(plat::testing::waitUntil(
        [] { return LDAudioManager::sharedManagerState() == LDAudioManager::kStateInitialised; }));
    // A call after creation has finished is ignored as well: the count stays at 1 and the mode
    // stays that of the first call.
    LDAudioManager::initAsynchronously(LDAudioManager::kModeEffectsOnly);
    plat::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, 1);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(LDAudioManager::sharedManager()->mode(), LDAudioManager::kModePlayAndRecord);
}

TEST_F(LDAudioManagerTest, MusicPositionIsAFractionOfTheTrack) {
    auto made = manager(LDAudioManager::kModeEffectsAndMusic);
    // Nothing is loaded yet, so there is no duration to divide by and the position reads 0.
    EXPECT_EQ(made->getBackgroundMusicPlayingPos(), 0.0f);
    made->preloadBackgroundMusic(silentTrack());
    auto player = made->backgroundMusic()->audioSourcePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->duration(), 200.0, 0.01);
    // 50 s of 200 s is 0.25. The tolerance of 1e-4 equals 0.02 s of track, so it holds only while
    // the preloaded track stands still.
    player->setCurrentTime(50);
    EXPECT_NEAR(made->getBackgroundMusicPlayingPos(), 0.25f, 1e-4);
    player->setCurrentTime(100);
    EXPECT_NEAR(made->getBackgroundMusicPlayingPos(), 0.5f, 1e-4);

    // A track that cannot be opened is loaded without a player: position 0, never NaN.
    made->preloadBackgroundMusic((home.path() / "missing.mp3").string());
    EXPECT_EQ(made->backgroundMusic()->state(), LDLongAudioSource::kLASStateLoaded);
    EXPECT_EQ(made->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_EQ(made->getBackgroundMusicPlayingPos(), 0.0f);
    EXPECT_FALSE(made->isBackgroundMusicPlaying());
    made->playBackgroundMusic((home.path() / "missing.mp3").string(), false);
    EXPECT_FALSE(made->isBackgroundMusicPlaying());
}

TEST_F(LDAudioManagerTest, TheSameTrackAgainRestartsFromTheStart) {
    auto made = manager(LDAudioManager::kModeEffectsAndMusic);
    const auto track = silentTrack();
    made->playBackgroundMusic(track, true);
    ASSERT_TRUE(made->isBackgroundMusicPlaying());
    auto player = made->backgroundMusic()->audioSourcePlayer();
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and the list could not be deduced. Playing and preloading the same
    // track must both rewind it and leave it playing.
    for (auto again : {+[](LDAudioManager&m, const std::string&t) { m.playBackgroundMusic(t, true); },
                       +[](LDAudioManager&m, const std::string&t) { m.preloadBackgroundMusic(t); }}) {
        // 120 s of 200 s is 0.6. The music is running, so the checks use bounds: above 0.59 before
        // the call and below 0.05, which is 10 s, after it.
        player->setCurrentTime(120);
        ASSERT_GT(made->getBackgroundMusicPlayingPos(), 0.59f);
        again(*made, track);
        EXPECT_EQ(made->backgroundMusic()->audioSourcePlayer(), player);  // no new player
        EXPECT_LT(made->getBackgroundMusicPlayingPos(), 0.05f);
        EXPECT_TRUE(made->isBackgroundMusicPlaying());
    }
}

TEST_F(LDAudioManagerTest, AMutedSourceKeepsItsStoredVolume) {
    auto made = manager(LDAudioManager::kModeEffectsAndMusic);
    auto music = made->backgroundMusic();
    music->load(silentTrack());
    music->setVolume(0.8f);
    music->setMute(true);
    EXPECT_EQ(music->audioSourcePlayer()->volume(), 0.0f);
    // A volume set while muted goes to the stored value only, and the player stays at 0. Unmuting
    // then hands over the latest value, 0.3, not the 0.8 from before the mute.
    music->setVolume(0.3f);
    EXPECT_EQ(music->audioSourcePlayer()->volume(), 0.0f);
    EXPECT_FLOAT_EQ(music->volume(), 0.3f);
    music->setMute(false);
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->volume(), 0.3f);
}

TEST_F(LDAudioManagerTest, AFaderTurnsTheMusicDownAndPausesItAtTheEnd) {
    auto made = manager(LDAudioManager::kModeEffectsAndMusic);
    made->playBackgroundMusic(silentTrack(), true);
    auto fader = LDLongAudioSourceFader::create(made->backgroundMusic(), kIT_Linear, 1.0f, 0.0f);
    fader->setStopTargetWhenComplete(true);
    // The fade runs from 1 to 0, so the fraction 0.5 gives volume 0.5 on both the source and its
    // player, with the music still going.
    fader->modify(0.5f);
    EXPECT_FLOAT_EQ(made->backgroundMusic()->volume(), 0.5f);
    EXPECT_FLOAT_EQ(made->backgroundMusic()->audioSourcePlayer()->volume(), 0.5f);
    EXPECT_TRUE(made->isBackgroundMusicPlaying());
    // The last step sets the end volume and then, because of the stop flag, leaves the source
    // paused.
    fader->modify(1.0f);
    EXPECT_FLOAT_EQ(made->backgroundMusic()->volume(), 0.0f);
    EXPECT_TRUE(made->backgroundMusic()->paused());
    EXPECT_FALSE(made->isBackgroundMusicPlaying());
}

// The application's activity reaches the manager only once it asks for it, as notifications.
TEST_F(LDAudioManagerTest, ResignBehavioursFollowTheApplicationNotifications) {
    auto made = manager(LDAudioManager::kModeEffectsAndMusic);
    auto& center = plat::NotificationCenter::defaultCenter();
    made->playBackgroundMusic(silentTrack(), true);
    // The second argument decides whether the manager observes the application. With false the
    // behaviour is stored, but the notification below changes nothing.
    made->setResignBehavior(LDAudioManager::kResignStop, false);
    center.post("UIApplicationWillResignActiveNotification");
    EXPECT_TRUE(made->isBackgroundMusicPlaying());  // not observing

    // Now observing: resigning stops the music and moves the session to Ambient. Becoming active
    // sets SoloAmbient, but this behaviour does not bring the music back.
    made->setResignBehavior(LDAudioManager::kResignStop, true);
    center.post("UIApplicationWillResignActiveNotification");
    EXPECT_EQ(session().category(), plat::media::AVAudioSessionCategoryAmbient);
    EXPECT_FALSE(made->isBackgroundMusicPlaying());
    center.post("UIApplicationDidBecomeActiveNotification");
    EXPECT_EQ(session().category(), plat::media::AVAudioSessionCategorySoloAmbient);
    EXPECT_FALSE(made->isBackgroundMusicPlaying());

    // Behaviour 1 marks what played, and the stopped source refuses to resume: it stays silent.
    made->playBackgroundMusic(made->backgroundMusic()->audioSourceFilePath(), true);
    ASSERT_TRUE(made->isBackgroundMusicPlaying());
    made->setResignBehavior(LDAudioManager::kResignStopAndResume, true);
    center.post("UIApplicationWillResignActiveNotification");
    // The mark is set on resigning and cleared on becoming active, even though nothing resumes in
    // between.
    EXPECT_TRUE(made->backgroundMusic()->systemPaused);
    EXPECT_FALSE(made->isBackgroundMusicPlaying());
    center.post("UIApplicationDidBecomeActiveNotification");
    EXPECT_FALSE(made->backgroundMusic()->systemPaused);
    EXPECT_FALSE(made->isBackgroundMusicPlaying());

    made->playBackgroundMusic(made->backgroundMusic()->audioSourceFilePath(), true);
    center.post("UIApplicationWillTerminateNotification");
    EXPECT_FALSE(made->isBackgroundMusicPlaying());
}

// An interruption pauses the music; its end plays it again, unless music will not play.
TEST_F(LDAudioManagerTest, MusicPlaysAgainAfterAnInterruptionWhenMusicMayPlay) {
    auto made = manager(LDAudioManager::kModeEffectsAndMusic);
    made->playBackgroundMusic(silentTrack(), true);
    session().beginInterruptionForTesting();
    EXPECT_FALSE(made->isBackgroundMusicPlaying());
    session().endInterruptionForTesting();
    EXPECT_TRUE(made->isBackgroundMusicPlaying());

    // In this mode the end of an interruption must not start the music, although the same track
    // was playing before.
    made->setMode(LDAudioManager::kModeEffectsOnly);
    session().beginInterruptionForTesting();
    session().endInterruptionForTesting();
    EXPECT_FALSE(made->isBackgroundMusicPlaying());
}

TEST_F(LDAudioManagerTest, InterruptionsDeactivateAndRestoreTheSessionAndContext) {
    auto made = manager(LDAudioManager::kModeEffectsAndMusic);
    // Needed for the context comparison at the end to mean anything; a null context would also
    // equal the null current one.
    ASSERT_TRUE(made->soundEngine()->functioning());
    ALCcontext* context = made->soundEngine()->openALContext();
    // Activated first, so that the inactive session seen during the interruption is a real change.
    ASSERT_TRUE(made->audioSessionSetActive(true));

    session().beginInterruptionForTesting();
    EXPECT_FALSE(session().isActive());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);

    session().endInterruptionForTesting();
    EXPECT_TRUE(session().isActive());
    EXPECT_EQ(alcGetCurrentContext(), context);
}

TEST_F(LDAudioManagerTest, ARefusingSessionIsTriedElevenTimesHalfASecondApart) {
    plat::testing::ManualClock clock;
    auto made = manager(LDAudioManager::kModeEffectsAndMusic);
    // The interruption begins while activation still works; only the attempts to restore the
    // session afterwards are refused.
    session().beginInterruptionForTesting();
    session().setActivationFailsForTesting(true);
    const int before = session().activationAttempts();

    // Ended on another queue because the retries wait for the manual clock, which this thread has
    // to advance.
    plat::DispatchQueue::global().async([] { AudioSession::sharedInstance().endInterruptionForTesting(); });
    clock.advance(0);
    EXPECT_EQ(session().activationAttempts() - before, 1);
    // With attempt 2, the count is still 1 after 0.49 s and becomes 2 once the full 0.5 s has
    // passed. Eleven attempts therefore take ten waits, 5 s in all.
    for (int attempt = 2; attempt <= 11; ++attempt) {
        clock.advance(0.49);
        EXPECT_EQ(session().activationAttempts() - before, attempt - 1);
        clock.advance(0.01);
        EXPECT_EQ(session().activationAttempts() - before, attempt);
    }
    // Time enough for ten more attempts, yet no twelfth is made.
    clock.advance(5);
    EXPECT_EQ(session().activationAttempts() - before, 11);
    EXPECT_FALSE(session().isActive());
    // It gave up quietly, but put the engine's context back.
    EXPECT_EQ(alcGetCurrentContext(), made->soundEngine()->openALContext());
}

}  // namespace
