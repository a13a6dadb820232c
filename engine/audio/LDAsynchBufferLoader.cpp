#include "engine/audio/LDAsynchBufferLoader.h"

#include "engine/audio/LDBufferLoadRequest.h"
#include "engine/audio/LDSoundEngine.h"
#include "engine/audio/LDSoundEngineConstants.h"
#include "platform/core/NotificationCenter.h"

std::shared_ptr<LDAsynchBufferLoader> LDAsynchBufferLoader::create(
    std::vector<std::shared_ptr<LDBufferLoadRequest>> loadRequests, std::shared_ptr<LDSoundEngine> theSoundEngine) {
    return std::shared_ptr<LDAsynchBufferLoader>(
        new LDAsynchBufferLoader(std::move(loadRequests), std::move(theSoundEngine)));
}

LDAsynchBufferLoader::LDAsynchBufferLoader(std::vector<std::shared_ptr<LDBufferLoadRequest>> loadRequests,
                                           std::shared_ptr<LDSoundEngine> theSoundEngine)
    : m_loadRequests(std::move(loadRequests)), m_soundEngine(std::move(theSoundEngine)) {}

void LDAsynchBufferLoader::main() {
    // The loader lets go of the engine before it tells that loading is complete, so whoever hears
    // that and drops the engine destroys it there and then, not later on this thread.
    std::shared_ptr<LDSoundEngine> engine = std::move(m_soundEngine);
    engine->setAsynchLoadProgress(0.0f);
    if (!m_loadRequests.empty()) {
        const float increment = 1.0f / static_cast<float>(m_loadRequests.size());
        for (const auto& request : m_loadRequests) {
            engine->loadBuffer(request->soundId(), request->filePath());
            engine->setAsynchLoadProgress(engine->asynchLoadProgress() + increment);
        }
    }
    engine->setAsynchLoadProgress(1.0f);
    engine.reset();
    plat::NotificationCenter::defaultCenter().post(kLDN_AsynchLoadComplete);
}
