/*
 * Turns a scene record into sound through the shared audio engine. serialize reads the record,
 * with child 4 as the resource node of a binary one, and then the class name decides between
 * starting music and only preloading an effect. onExit acts on the engine as a whole, so it also
 * silences sounds that this component did not start.
 */
#include "engine/studio/components/ComAudio.h"

#include "engine/audio/LumoAudioSimpleAudioEngine.h"
#include "engine/studio/components/ComponentCreation.h"
#include "engine/studio/components/ComponentRecord.h"

namespace lumostudio {

namespace {
const lumo2d::ObjectFactory::TInfo comAudioType = registerComponent<ComAudio>("ComAudio");
}  // namespace

ComAudio::ComAudio() {
    m_name = "LMComAudio";
}

ComAudio* ComAudio::create() {
    return createComponent(new ComAudio());
}

void ComAudio::onExit() {
    LumoAudio::SimpleAudioEngine* audio = LumoAudio::SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic(true);
    audio->stopAllEffects();
}

bool ComAudio::serialize(void* r) {
    ComponentRecord record;
    std::string fullPath;
    // A successful readFile has already renamed the component, so a false answer further down
    // leaves the new name in place.
    if (!record.readFile(static_cast<const ComponentData*>(r), 4, *this, fullPath)) {
        return false;
    }
    const bool loop = record.loop != 0;
    // A binary record without a usable file or of an unknown kind is accepted as it stands.
    if (record.file->empty()) {
        return !record.isJson;
    }
    LumoAudio::SimpleAudioEngine* audio = LumoAudio::SimpleAudioEngine::getInstance();
    if (record.className == "LMBackgroundAudio") {
        audio->preloadBackgroundMusic(fullPath.c_str());
        m_filePath = fullPath;
        m_loop = loop;
        audio->playBackgroundMusic(fullPath.c_str(), loop);
        return true;
    }
    if (record.className == "LMComAudio") {
        m_filePath = fullPath;
        m_loop = false;
        audio->preloadEffect(fullPath.c_str());
        return true;
    }
    return !record.isJson;
}

}  // namespace lumostudio
