#pragma once
// One OpenAL source of a source group, reserved for direct control of one sound: the engine's
// play never takes it while this object lives. Every call records the OpenAL error in lastError().
// While muted the gain is only remembered, and comes back on unmute.

#include "engine/audio/LDAudioInterruptProtocol.h"
#include "engine/audio/LDAudioTransportProtocol.h"

#include <cstdint>
#include <memory>

class LDSoundEngine;

class LDSoundSource : public LDAudioTransportProtocol, public LDAudioInterruptProtocol {
public:
    ~LDSoundSource() override;
    LDSoundSource(const LDSoundSource&) = delete;
    LDSoundSource& operator=(const LDSoundSource&) = delete;

    bool play() override;
    bool pause() override;
    bool rewind() override;
    bool stop() override;
    bool isPlaying();

    float pitch();
    void setPitch(float pitch);
    float pan();  // the x of the source's position
    void setPan(float pan);
    float gain();
    void setGain(float gain);
    bool looping();
    void setLooping(bool looping);

    int soundId() const { return m_soundId; }
    // Attaches another sound; stops the source first when it plays.
    void setSoundId(int soundId);
    float durationInSeconds();

    bool mute() const override { return m_mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;

    int32_t lastError() const { return m_lastError; }
    uint32_t sourceId() const { return m_sourceId; }
    uint32_t sourceIndex() const { return m_sourceIndex; }

private:
    friend class LDSoundEngine;
    LDSoundSource(uint32_t sourceId, uint32_t sourceIndex, std::weak_ptr<LDSoundEngine> engine);
    int32_t recordError();

    int32_t m_lastError = 0;
    uint32_t m_sourceId;
    uint32_t m_sourceIndex;
    std::weak_ptr<LDSoundEngine> m_engine;
    int m_soundId = 0;
    float m_preMuteGain = 1.0f;
    bool m_enabled = true;
    bool m_mute = false;
};
