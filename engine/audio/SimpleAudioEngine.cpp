/*
 * Joins the audio manager, which plays the background music, with the sound engine and a buffer
 * manager that turns effect files into sound ids. Playing an effect gets a buffer for the file,
 * plays it on a source and hands out an effect id of its own, mapped to that source in
 * m_effectSources; the calls for a single effect go back through that map. The shared instance is
 * created on first use and given up by end(), both under g_classLock.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include "engine/audio/LDAudioManager.h"
#include "engine/audio/LDBufferManager.h"
#include "engine/audio/LDSoundEngine.h"
#include "engine/audio/LDSoundSource.h"
#include "platform/core/ProgrammingError.h"

#include <mutex>

namespace {

// playEffect and soundSourceForFile both draw on this group, so a reserved source leaves one fewer
// for played effects.
constexpr int kEffectsGroup = 0;

std::mutex g_classLock;
std::unique_ptr<SimpleAudioEngine> g_sharedEngine;

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    std::lock_guard guard(g_classLock);
    if (!g_sharedEngine) {
        // The constructor runs while g_classLock is held, and the mutex is not recursive: nothing
        // it calls may come back to sharedEngine, create or end on this thread.
        g_sharedEngine.reset(new SimpleAudioEngine());
    }
    return g_sharedEngine.get();
}

std::unique_ptr<SimpleAudioEngine> SimpleAudioEngine::create() {
    std::lock_guard guard(g_classLock);
    if (g_sharedEngine) {
        throw plat::ProgrammingError("Attempted to allocate a second instance of a singleton.",
                                     "platform/lumo2d/audio/ios/SimpleAudioEngine_objc", 47);
    }
    // The new engine belongs to the caller and is not stored as the shared one, so a later
    // sharedEngine() still makes its own.
    return std::unique_ptr<SimpleAudioEngine>(new SimpleAudioEngine());
}

void SimpleAudioEngine::end() {
    std::unique_ptr<SimpleAudioEngine> ended;
    {
        std::lock_guard guard(g_classLock);
        // Only the move happens under the lock. The engine itself is destroyed when end() returns,
        // after LDAudioManager::end(), and pointers obtained from sharedEngine() are invalid from
        // then on.
        ended = std::move(g_sharedEngine);
    }
    if (ended) {
        // Lets go of this engine's hold on the manager before the manager is ended below.
        ended->m_audioManager.reset();
    }
    LDAudioManager::end();
}

// Each member is built from the one before it, so the class must declare them in this order.
SimpleAudioEngine::SimpleAudioEngine()
    : m_audioManager(LDAudioManager::sharedManager()),
      m_soundEngine(m_audioManager->soundEngine()),
      m_bufferManager(std::make_unique<LDBufferManager>(m_soundEngine)) {}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
    m_audioManager->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
    m_audioManager->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine::stopBackgroundMusic() {
    m_audioManager->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    m_audioManager->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    m_audioManager->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    m_audioManager->rewindBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() const {
    return m_audioManager->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicPlayingPos() const {
    return m_audioManager->getBackgroundMusicPlayingPos();
}

bool SimpleAudioEngine::willPlayBackgroundMusic() const {
    return m_audioManager->willPlayBackgroundMusic();
}

float SimpleAudioEngine::backgroundMusicVolume() const {
    return m_audioManager->backgroundMusic()->volume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    m_audioManager->backgroundMusic()->setVolume(volume);
}

float SimpleAudioEngine::effectsVolume() const {
    // Effects have no volume of their own here: it is the master gain of the whole sound engine.
    return m_soundEngine->masterGain();
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    m_soundEngine->setMasterGain(volume);
}

uint32_t SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain) {
    int soundId = m_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) {
        return CD_MUTE;
    }
    const uint32_t source = m_soundEngine->playSound(soundId, kEffectsGroup, pitch, pan, gain, loop);
    if (source == CD_MUTE || source == CD_NO_SOURCE) {
        return source;
    }
    // The engine reuses sources, so ids of earlier sounds on this one are dropped first. If effect
    // 1 ended on source 5 and effect 2 now plays there, stopEffect(1) finds nothing and leaves
    // effect 2 alone.
    forgetSource(source);
    do {
        // Skips the values with a special meaning: 0 is "not found" in sourceOfEffect, and the
        // other two are refusals. After 0xFEEDBAA the next id is 0xFEEDBAC.
        ++m_lastEffectId;
    } while (m_lastEffectId == 0 || m_lastEffectId == CD_MUTE || m_lastEffectId == CD_NO_SOURCE);
    m_effectSources[m_lastEffectId] = source;
    return m_lastEffectId;
}

void SimpleAudioEngine::forgetSource(uint32_t source) {
    std::erase_if(m_effectSources, [source](const auto& entry) { return entry.second == source; });
}

uint32_t SimpleAudioEngine::sourceOfEffect(uint32_t soundId) const {
    const auto found = m_effectSources.find(soundId);
    // An entry outlives its sound and goes only when its source is used again; for 0 the callers
    // do nothing.
    return found != m_effectSources.end() ? found->second : 0;
}

void SimpleAudioEngine::stopEffect(uint32_t soundId) {
    if (const uint32_t source = sourceOfEffect(soundId)) {
        m_soundEngine->stopSound(source);
    }
}

void SimpleAudioEngine::pauseEffect(uint32_t soundId) {
    if (const uint32_t source = sourceOfEffect(soundId)) {
        m_soundEngine->pauseSound(source);
    }
}

void SimpleAudioEngine::resumeEffect(uint32_t soundId) {
    if (const uint32_t source = sourceOfEffect(soundId)) {
        m_soundEngine->resumeSound(source);
    }
}

// The calls for all effects bypass m_effectSources and leave its entries in place, so ids handed
// out earlier can still be used singly.
void SimpleAudioEngine::stopAllEffects() {
    m_soundEngine->stopAllSounds();
}

void SimpleAudioEngine::pauseAllEffects() {
    m_soundEngine->pauseAllSounds();
}

void SimpleAudioEngine::resumeAllEffects() {
    m_soundEngine->resumeAllSounds();
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath) {
    // The result is dropped; a file that gives no buffer is answered with CD_MUTE when it is
    // played.
    m_bufferManager->bufferForFile(filePath, true);
}

void SimpleAudioEngine::unloadEffect(const std::string& filePath) {
    m_bufferManager->releaseBufferForFile(filePath);
}

std::shared_ptr<LDSoundSource> SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
    int soundId = m_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) {
        return nullptr;
    }
    auto source = m_soundEngine->soundSourceForSound(soundId, kEffectsGroup);
    if (source) {
        // The caller now controls this source, so an old effect id must no longer stop or pause
        // it.
        forgetSource(source->sourceId());
    }
    return source;
}

void SimpleAudioEngine::setMute(bool muteValue) {
    // Only a change reaches the manager; repeating the current value does nothing.
    if (muteValue != m_mute) {
        m_mute = muteValue;
        m_audioManager->setMute(muteValue);
    }
}

void SimpleAudioEngine::setEnabled(bool enabledValue) {
    if (enabledValue != m_enabled) {
        m_enabled = enabledValue;
        m_audioManager->setEnabled(enabledValue);
    }
}
