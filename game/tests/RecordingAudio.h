/*
 * Replaces the shared sound engine for as long as an object lives, so a test can check which
 * sounds the game asked for without playing any. Operations pass through one formatting helper
 * that appends a text line to a public list, which tests read directly or tally by operation name.
 * Queries answer from plain members or fixed values and leave no line.
 */
#pragma once
// The game's audio facade, recorded: while one lives it stands in for the shared facade, and
// every call is written down as a line ("playEffect(a.wav, 0, 1, 0, 1) = 1", "stopEffect(1)")
// instead of reaching the sound engine. Effects get ids 1, 2, 3... in order.

#include "engine/audio/LumoAudioSimpleAudioEngine.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {

class RecordingAudio : public LumoAudio::SimpleAudioEngine {
public:
    RecordingAudio() { setInstanceForTesting(this); }
    // Clears the shared instance instead of restoring an earlier one, so two recorders must not
    // overlap.
    ~RecordingAudio() override { setInstanceForTesting(nullptr); }
    RecordingAudio(const RecordingAudio&) = delete;
    RecordingAudio& operator=(const RecordingAudio&) = delete;

    std::vector<std::string> calls;
    // The calls so far to the facade's operation of that name.
    size_t count(const std::string& operation) const {
        size_t found = 0;
        for (const std::string& call : calls) {
            // Matches the bare name or the name followed by a parenthesis, so calls without
            // arguments count too, and a longer name that merely starts the same doesn't.
            found += call == operation || call.compare(0, operation.size() + 1, operation + "(") == 0 ? 1 : 0;
        }
        return found;
    }
    // Set by the test; playing or stopping music doesn't change it.
    bool musicPlaying = false;  // what isBackgroundMusicPlaying answers

    void preloadBackgroundMusic(const char* filePath) override { note("preloadBackgroundMusic", filePath); }
    void playBackgroundMusic(const char* filePath, bool loop) override { note("playBackgroundMusic", filePath, loop); }
    void stopBackgroundMusic() override { note("stopBackgroundMusic"); }
    void pauseBackgroundMusic() override { note("pauseBackgroundMusic"); }
    void resumeBackgroundMusic() override { note("resumeBackgroundMusic"); }
    void rewindBackgroundMusic() override { note("rewindBackgroundMusic"); }
    bool willPlayBackgroundMusic() override { return false; }
    bool isBackgroundMusicPlaying() override { return musicPlaying; }
    float getBackgroundMusicPlayingPos() override { return 0.0f; }
    float getBackgroundMusicVolume() override { return m_musicVolume; }
    void setBackgroundMusicVolume(float volume) override {
        // Kept as well as recorded, so the getter returns the value last set.
        m_musicVolume = volume;
        note("setBackgroundMusicVolume", volume);
    }
    float getEffectsVolume() override { return m_effectsVolume; }
    void setEffectsVolume(float volume) override {
        m_effectsVolume = volume;
        note("setEffectsVolume", volume);
    }
    uint32_t playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) override {
        note("playEffect", filePath, loop, pitch, pan, gain);
        // The line must already be in the list, as the id is appended to its last entry; the
        // counter is raised first, so the first effect gets 1.
        calls.back() += " = " + std::to_string(++m_lastId);
        return m_lastId;
    }
    void pauseEffect(uint32_t soundId) override { note("pauseEffect", soundId); }
    void pauseAllEffects() override { note("pauseAllEffects"); }
    void resumeEffect(uint32_t soundId) override { note("resumeEffect", soundId); }
    void resumeAllEffects() override { note("resumeAllEffects"); }
    void stopEffect(uint32_t soundId) override { note("stopEffect", soundId); }
    void stopAllEffects() override { note("stopAllEffects"); }
    void preloadEffect(const char* filePath) override { note("preloadEffect", filePath); }
    void unloadEffect(const char* filePath) override { note("unloadEffect", filePath); }

private:
    template <typename... Args>
    void note(const char* name, const Args&... args) {
        // The stream's default format writes flags as 0 or 1 and 1.0f as "1", which is how
        // expected lines must be spelled.
        std::ostringstream line;
        line << name;
        if constexpr (sizeof...(args) > 0) {
            // The separator opens the parenthesis before the first argument and becomes a comma
            // for the rest; without arguments no parentheses are written.
            const char* separator = "(";
            ((line << separator << args, separator = ", "), ...);
            line << ")";
        }
        calls.push_back(line.str());
    }

    uint32_t m_lastId = 0;
    float m_effectsVolume = 1.0f;
    float m_musicVolume = 1.0f;
};

}  // namespace gametest
