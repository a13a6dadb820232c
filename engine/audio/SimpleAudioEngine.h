#pragma once
// The platform side of the game's audio: one process-wide object over the shared audio manager,
// its sound engine and a buffer manager. Music goes to the manager's background-music source,
// effects to the sound engine in source group 0 with sound ids from the buffer manager. Made on
// first use; a second instance is a programming error. Main thread.

#include "engine/audio/LDAudioInterruptProtocol.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class LDAudioManager;
class LDBufferManager;
class LDSoundEngine;
class LDSoundSource;

class SimpleAudioEngine : public LDAudioInterruptProtocol {
public:
    static SimpleAudioEngine* sharedEngine();
    // Lets go of the shared engine and ends the audio manager.
    static void end();
    // Allocates and initialises one; throws plat::ProgrammingError while one is shared.
    static std::unique_ptr<SimpleAudioEngine> create();
    ~SimpleAudioEngine() override;
    SimpleAudioEngine(const SimpleAudioEngine&) = delete;
    SimpleAudioEngine& operator=(const SimpleAudioEngine&) = delete;

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath) { playBackgroundMusic(filePath, true); }
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    float getBackgroundMusicPlayingPos() const;
    bool willPlayBackgroundMusic() const;
    float backgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);
    float effectsVolume() const;
    void setEffectsVolume(float volume);

    uint32_t playEffect(const std::string& filePath, bool loop) { return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f); }
    // An id naming this one play (from 1 up, never CD_MUTE or CD_NO_SOURCE), or CD_MUTE when the
    // file cannot be loaded, or the engine's refusal. Sources are reused: once another play has
    // taken the source, the id stops, pauses and resumes nothing.
    uint32_t playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    void stopEffect(uint32_t soundId);
    void pauseEffect(uint32_t soundId);
    void resumeEffect(uint32_t soundId);
    // The OpenAL source of the play the id names; 0 once the source has been taken again.
    uint32_t sourceOfEffect(uint32_t soundId) const;
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    // A source of group 0 reserved for the file's sound; null when the file cannot be loaded.
    std::shared_ptr<LDSoundSource> soundSourceForFile(const std::string& filePath);

    bool mute() const override { return m_mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabledValue) override;

    const std::shared_ptr<LDAudioManager>& audioManager() const { return m_audioManager; }
    const std::shared_ptr<LDSoundEngine>& soundEngine() const { return m_soundEngine; }

private:
    SimpleAudioEngine();
    // Effect ids of plays on the source name nothing any more.
    void forgetSource(uint32_t source);

    std::shared_ptr<LDAudioManager> m_audioManager;
    std::shared_ptr<LDSoundEngine> m_soundEngine;
    std::unique_ptr<LDBufferManager> m_bufferManager;
    bool m_mute = false;
    bool m_enabled = true;
    uint32_t m_lastEffectId = 0;
    std::map<uint32_t, uint32_t> m_effectSources;  // effect id -> source, the latest play of each source
};
