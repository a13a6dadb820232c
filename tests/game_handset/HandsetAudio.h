#pragma once
// The game's audio facade with every effect and music track started written to the handset's
// log ("sound turn.wav"), then played as usual. Installed while it lives.

#include "engine/audio/LumoAudioSimpleAudioEngine.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace handset {

class HandsetAudio : public LumoAudio::SimpleAudioEngine {
public:
    HandsetAudio() { setInstanceForTesting(this); }
    ~HandsetAudio() override { setInstanceForTesting(nullptr); }
    HandsetAudio(const HandsetAudio&) = delete;
    HandsetAudio& operator=(const HandsetAudio&) = delete;

    void playBackgroundMusic(const char* filePath, bool loop) override {
        std::printf("handset: music %s\n", BaseName(filePath).c_str());
        SimpleAudioEngine::playBackgroundMusic(filePath, loop);
    }
    uint32_t playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) override {
        std::printf("handset: sound %s\n", BaseName(filePath).c_str());
        return SimpleAudioEngine::playEffect(filePath, loop, pitch, pan, gain);
    }

private:
    static std::string BaseName(const char* path) {
        const std::string text = path != nullptr ? path : "(none)";
        const size_t slash = text.find_last_of('/');
        return slash == std::string::npos ? text : text.substr(slash + 1);
    }
};

}  // namespace handset
