#pragma once
// The game's one audio interface: background music and sound effects. File names are resolved
// to full paths by the file utilities, then every call goes to the platform audio engine
// (::SimpleAudioEngine). Volumes are clamped to 0..1. A null file name does nothing (playEffect
// then answers CD_MUTE). One shared instance, made on first use. Main thread.

#include <cstdint>

namespace LumoAudio {

class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Tests put an engine of their own (not owned) in place of the shared one; null restores it.
    static void setInstanceForTesting(SimpleAudioEngine* engine);

    virtual ~SimpleAudioEngine() = default;

    virtual void preloadBackgroundMusic(const char* filePath);
    virtual void playBackgroundMusic(const char* filePath, bool loop);
    virtual void stopBackgroundMusic();
    // The flag is ignored: the track stays loaded for a later play.
    void stopBackgroundMusic(bool releaseData);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    // 0.0 to 1.0.
    virtual float getBackgroundMusicPlayingPos();
    virtual float getBackgroundMusicVolume();
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    virtual void setEffectsVolume(float volume);
    virtual uint32_t playEffect(const char* filePath, bool loop, float pitch, float pan, float gain);
    virtual void pauseEffect(uint32_t soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(uint32_t soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(uint32_t soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);

protected:
    SimpleAudioEngine() = default;
};

}  // namespace LumoAudio
