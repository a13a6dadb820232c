#pragma once
// One long sound file (music) played through the media audio player, with its own transport
// state, volume and mute. Loading the file that is loaded already restarts it from the start. A
// file that cannot be opened still counts as loaded (state 1) but plays nothing, and its playing
// position is 0.

#include "engine/audio/LDAudioInterruptProtocol.h"
#include "platform/media/AudioPlayer.h"

#include <memory>
#include <string>

class LDLongAudioSource;

class LDLongAudioSourceDelegate {
public:
    virtual ~LDLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(LDLongAudioSource& /*audioSource*/) {}
    virtual void cdAudioSourceFileDidChange(LDLongAudioSource& /*audioSource*/) {}
};

class LDLongAudioSource : public LDAudioInterruptProtocol,
                          public plat::media::AudioPlayerDelegate,
                          public std::enable_shared_from_this<LDLongAudioSource> {
public:
    enum State : int32_t { kLASStateUnloaded = 0, kLASStateLoaded = 1 };

    static std::shared_ptr<LDLongAudioSource> create() { return std::make_shared<LDLongAudioSource>(); }

    void load(const std::string& filePath);
    void play();
    void stop();
    void pause();
    void rewind();
    // A stopped source does not resume.
    void resume();
    bool isPlaying() const;
    // The fraction played of the current pass, 0.0 to 1.0.
    float getPlayingPos() const;

    float volume() const { return m_volume; }
    void setVolume(float newVolume);
    bool mute() const override { return m_mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabledValue) override;
    long numberOfLoops() const { return m_numberOfLoops; }
    void setNumberOfLoops(long loopCount);

    bool paused() const { return m_paused; }
    bool stopped() const { return m_stopped; }
    int32_t state() const { return m_state; }
    bool backgroundMusic() const { return m_backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { m_backgroundMusic = backgroundMusic; }
    const std::shared_ptr<plat::media::AudioPlayer>& audioSourcePlayer() const { return m_audioSourcePlayer; }
    const std::string& audioSourceFilePath() const { return m_audioSourceFilePath; }
    std::shared_ptr<LDLongAudioSourceDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<LDLongAudioSourceDelegate> delegate) { m_delegate = std::move(delegate); }

    // Kept by the audio manager while the app resigns active.
    bool systemPaused = false;
    double systemPauseLocation = 0;

    // The player's calls.
    void audioPlayerDidFinishPlayingSuccessfully(plat::media::AudioPlayer& player, bool flag) override;
    void audioPlayerEndInterruption(plat::media::AudioPlayer& player) override;

private:
    std::shared_ptr<plat::media::AudioPlayer> m_audioSourcePlayer;  // null when the file could not be opened
    std::string m_audioSourceFilePath;
    long m_numberOfLoops = 0;
    float m_volume = 1.0f;
    std::weak_ptr<LDLongAudioSourceDelegate> m_delegate;
    bool m_mute = false;
    bool m_enabled = true;
    bool m_backgroundMusic = false;
    bool m_paused = false;
    bool m_stopped = false;
    int32_t m_state = kLASStateUnloaded;
};
