/*
 * Maps file paths to small integer ids and has the engine load or unload the matching buffer. The
 * engine is held weakly, so this class does not keep it alive.
 */
#include "engine/audio/LDBufferManager.h"

#include "engine/audio/LDSoundEngine.h"

namespace {
constexpr size_t kInitialRoom = 64;
}

LDBufferManager::LDBufferManager(std::weak_ptr<LDSoundEngine> theSoundEngine)
    : m_soundEngine(std::move(theSoundEngine)) {
    m_loadedBuffers.reserve(kInitialRoom);
}

int LDBufferManager::bufferForFile(const std::string& filePath, bool create) {
    auto found = m_loadedBuffers.find(filePath);
    if (found != m_loadedBuffers.end()) {
        return found->second;
    }
    if (!create) {
        return -1;
    }
    int soundId;
    if (!m_freedBuffers.empty()) {
        soundId = m_freedBuffers.back();
        m_freedBuffers.pop_back();
    } else {
        soundId = m_nextBufferId++;
    }
    auto engine = m_soundEngine.lock();
    if (engine && engine->loadBuffer(soundId, filePath)) {
        m_loadedBuffers[filePath] = soundId;
        return soundId;
    }
    // An id whose load failed, or whose engine is gone, goes back for reuse: if id 0 fails, the
    // next new file gets 0, not 1.
    m_freedBuffers.push_back(soundId);
    return -1;
}

void LDBufferManager::releaseBufferForFile(const std::string& filePath) {
    // Passing false keeps a release from loading an unknown file.
    int soundId = bufferForFile(filePath, false);
    if (soundId == -1) {
        return;
    }
    if (auto engine = m_soundEngine.lock()) {
        engine->unloadBuffer(soundId);
    }
    m_loadedBuffers.erase(filePath);
    m_freedBuffers.push_back(soundId);
}
