#pragma once
// The process's owner of the engine's audio: it picks the audio session's category from a mode,
// owns the sound engine for effects and two long audio sources (channel 0 plays the background
// music), follows audio-session interruptions and mends a lost OpenAL context. Made once, on first
// use, in the configured mode (2 when none was configured); a second instance is a programming
// error. Main thread, except initAsynchronously's creation.

#include "engine/audio/LDAudioInterruptProtocol.h"
#include "engine/audio/LDLongAudioSource.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/AudioSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LDSoundEngine;

inline const std::string kLDN_AudioManagerInitialised = "kLDN_AudioManagerInitialised";

class LDAudioManager : public LDLongAudioSourceDelegate,
                       public LDAudioInterruptProtocol,
                       public plat::media::AudioSessionDelegate,
                       public std::enable_shared_from_this<LDAudioManager> {
public:
    // Modes.
    static constexpr int32_t kModeEffectsOnly = 0;
    static constexpr int32_t kModeEffectsAndMusic = 1;
    static constexpr int32_t kModeMusicWhenNoOtherAudio = 2;  // also any value above 4
    static constexpr int32_t kModeMediaPlayback = 3;
    static constexpr int32_t kModePlayAndRecord = 4;
    // Resign behaviours.
    static constexpr int32_t kResignDoNothing = 0;
    static constexpr int32_t kResignStopAndResume = 1;
    static constexpr int32_t kResignStop = 2;
    // Manager states.
    static constexpr int32_t kStateNotInitialised = 0;
    static constexpr int32_t kStateInitialising = 1;
    static constexpr int32_t kStateInitialised = 2;
    static constexpr int kChannelCount = 2;

    static std::shared_ptr<LDAudioManager> sharedManager();
    static int32_t sharedManagerState();
    static void configure(int32_t mode);
    // Creates the shared manager on another thread; only when none is made or being made.
    static void initAsynchronously(int32_t mode);
    // Lets go of the shared manager; the next use makes a new one.
    static void end();

    // Allocates and initialises a manager; throws plat::ProgrammingError while one is shared.
    static std::shared_ptr<LDAudioManager> create(int32_t mode);
    ~LDAudioManager() override;
    LDAudioManager(const LDAudioManager&) = delete;
    LDAudioManager& operator=(const LDAudioManager&) = delete;

    void setMode(int32_t mode);
    int32_t mode() const { return m_mode; }
    const std::string& audioSessionCategory() const { return m_audioSessionCategory; }
    bool audioSessionSetCategory(const std::string& category);
    bool audioSessionSetActive(bool active);
    bool isOtherAudioPlaying() const;
    bool isDeviceMuted() const;

    std::shared_ptr<LDLongAudioSource> audioSourceForChannel(int index) const;
    std::shared_ptr<LDLongAudioSource> audioSourceLoad(const std::string& filePath, int channel);
    const std::shared_ptr<LDSoundEngine>& soundEngine() const { return m_soundEngine; }
    const std::shared_ptr<LDLongAudioSource>& backgroundMusic() const { return m_backgroundMusic; }
    bool willPlayBackgroundMusic() const { return m_willPlayBackgroundMusic; }

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    float getBackgroundMusicPlayingPos() const;

    bool mute() const override { return m_mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabledValue) override;

    // `selector` runs when the background music finishes, while `listener` lives.
    void setBackgroundMusicCompletionListener(std::weak_ptr<void> listener, std::function<void()> selector);
    void cdAudioSourceDidFinishPlaying(LDLongAudioSource& audioSource) override;

    void setResignBehavior(int32_t resignBehavior, bool autoHandle);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    // The audio session's calls.
    void beginInterruption() override { audioSessionInterrupted(); }
    void endInterruption() override { audioSessionResumed(); }
    void audioSessionInterrupted();
    // Reactivates the session, trying 11 times 0.5 s apart, then makes the engine's context current
    // when none is.
    void audioSessionResumed();
    void badAlContextHandler();

private:
    explicit LDAudioManager(int32_t mode);
    void init();

    std::shared_ptr<LDSoundEngine> m_soundEngine;
    std::shared_ptr<LDLongAudioSource> m_backgroundMusic;
    std::vector<std::shared_ptr<LDLongAudioSource>> m_audioSourceChannels;
    std::string m_audioSessionCategory;
    int32_t m_mode;
    std::weak_ptr<void> m_backgroundMusicCompletionListener;
    std::function<void()> m_backgroundMusicCompletionSelector;
    bool m_willPlayBackgroundMusic = false;
    bool m_mute = false;
    bool m_resigned = false;
    bool m_interrupted = false;
    bool m_audioSessionActive = false;
    bool m_enabled = true;
    bool m_isObservingAppEvents = false;
    int32_t m_resignBehavior = kResignDoNothing;
    std::vector<plat::NotificationCenter::ObserverToken> m_observers;
};
