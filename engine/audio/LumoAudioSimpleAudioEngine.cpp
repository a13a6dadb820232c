/*
 * Forwards the game's audio calls to the global ::SimpleAudioEngine, keeping no audio state of its
 * own. Calls that take a file name first resolve it through fullPath and stop there on null;
 * volumes pass through clamped on the way in, while the getters return what the platform engine
 * reports. Callers reach it through getInstance, which prefers an engine installed by a test.
 */
#include "engine/audio/LumoAudioSimpleAudioEngine.h"

#include "engine/audio/LDSoundEngineConstants.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <optional>
#include <string>

namespace LumoAudio {

namespace {

::SimpleAudioEngine* platformEngine() {
    // Asked for on each call and not cached, because ::SimpleAudioEngine::end() destroys the
    // shared engine and a kept pointer would dangle. The leading :: is needed, as this namespace
    // has a class of the same name.
    return ::SimpleAudioEngine::sharedEngine();
}

// The full path of a file name; nothing for a null name.
std::optional<std::string> fullPath(const char* filePath) {
    if (!filePath) {
        return std::nullopt;
    }
    auto* files = lumo2d::FileUtils::getInstance();
    // Without file utilities the name is passed on as it stands.
    return files ? files->fullPathForFilename(filePath) : std::string(filePath);
}

// For example 1.5 becomes 1.0 and -0.2 becomes 0.0.
float clamped(float volume) {
    return std::clamp(volume, 0.0f, 1.0f);
}

// Returns a reference to the static pointer, so setInstanceForTesting can assign through it.
SimpleAudioEngine*& facadeForTesting() {
    static SimpleAudioEngine* installed = nullptr;
    return installed;
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    // Checked on every call, so a test engine can be put in or taken out at any time, and the real
    // one is not created while a test engine is installed.
    if (SimpleAudioEngine* installed = facadeForTesting()) {
        return installed;
    }
    static auto* shared = new SimpleAudioEngine();
    return shared;
}

void SimpleAudioEngine::setInstanceForTesting(SimpleAudioEngine* engine) {
    facadeForTesting() = engine;
}

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
    if (auto path = fullPath(filePath)) {
        platformEngine()->preloadBackgroundMusic(*path);
    }
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
    if (auto path = fullPath(filePath)) {
        platformEngine()->playBackgroundMusic(*path, loop);
    }
}

void SimpleAudioEngine::stopBackgroundMusic() {
    platformEngine()->stopBackgroundMusic();
}

void SimpleAudioEngine::stopBackgroundMusic(bool) {
    // Goes through the virtual overload, so an engine that overrides stopBackgroundMusic() also
    // receives this call.
    stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    platformEngine()->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    platformEngine()->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    platformEngine()->rewindBackgroundMusic();
}

bool SimpleAudioEngine::willPlayBackgroundMusic() {
    return platformEngine()->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    return platformEngine()->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicPlayingPos() {
    return platformEngine()->getBackgroundMusicPlayingPos();
}

float SimpleAudioEngine::getBackgroundMusicVolume() {
    return platformEngine()->backgroundMusicVolume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    platformEngine()->setBackgroundMusicVolume(clamped(volume));
}

float SimpleAudioEngine::getEffectsVolume() {
    return platformEngine()->effectsVolume();
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    platformEngine()->setEffectsVolume(clamped(volume));
}

uint32_t SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) {
    auto path = fullPath(filePath);
    // The id returned is the platform engine's effect id, the one that pauseEffect, resumeEffect
    // and stopEffect expect back, unless it is CD_MUTE or CD_NO_SOURCE.
    return path ? platformEngine()->playEffect(*path, loop, pitch, pan, gain) : CD_MUTE;
}

void SimpleAudioEngine::pauseEffect(uint32_t soundId) {
    platformEngine()->pauseEffect(soundId);
}

void SimpleAudioEngine::pauseAllEffects() {
    platformEngine()->pauseAllEffects();
}

void SimpleAudioEngine::resumeEffect(uint32_t soundId) {
    platformEngine()->resumeEffect(soundId);
}

void SimpleAudioEngine::resumeAllEffects() {
    platformEngine()->resumeAllEffects();
}

void SimpleAudioEngine::stopEffect(uint32_t soundId) {
    platformEngine()->stopEffect(soundId);
}

void SimpleAudioEngine::stopAllEffects() {
    platformEngine()->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const char* filePath) {
    if (auto path = fullPath(filePath)) {
        platformEngine()->preloadEffect(*path);
    }
}

// Resolves the name in the same way as preloadEffect and playEffect, so the platform engine is
// given a full path here too.
void SimpleAudioEngine::unloadEffect(const char* filePath) {
    if (auto path = fullPath(filePath)) {
        platformEngine()->unloadEffect(*path);
    }
}

}  // namespace LumoAudio
