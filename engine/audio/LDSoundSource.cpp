/*
 * Turns calls on one reserved source into OpenAL calls on its source id and keeps the resulting
 * error for lastError(). The engine is held only weakly: it is called before a play, to attach a
 * sound, to look up a duration and when this object dies, and once it is gone those steps are
 * skipped. Mute is a local flag in front of the gain.
 */
#include "engine/audio/LDSoundSource.h"

#include "engine/audio/LDSoundEngine.h"
#include "engine/audio/LDSoundEngineConstants.h"
#include "platform/core/NotificationCenter.h"

#include <AL/al.h>
#include <AL/alc.h>

LDSoundSource::LDSoundSource(uint32_t sourceId, uint32_t sourceIndex, std::weak_ptr<LDSoundEngine> engine)
    : m_sourceId(sourceId), m_sourceIndex(sourceIndex), m_engine(std::move(engine)) {
    alGetError();
    // m_mute is still false here, so this reads the source's real gain and not the remembered one.
    m_preMuteGain = gain();
}

LDSoundSource::~LDSoundSource() {
    if (auto engine = m_engine.lock()) {
        engine->_soundSourcePreRelease(this);
    }
}

int32_t LDSoundSource::recordError() {
    m_lastError = alGetError();
    return m_lastError;
}

bool LDSoundSource::play() {
    if (!m_enabled) {
        return false;
    }
    // Drops an error left by earlier OpenAL calls, so that it is not taken for a failure of this
    // play.
    alGetError();
    if (auto engine = m_engine.lock()) {
        engine->_mixWhilePlaying();
    }
    alSourcePlay(m_sourceId);
    if (recordError() != AL_NO_ERROR) {
        if (!alcGetCurrentContext()) {
            plat::NotificationCenter::defaultCenter().post(kLDN_BadAlContext);
        }
        return false;
    }
    return true;
}

bool LDSoundSource::pause() {
    alGetError();
    alSourcePause(m_sourceId);
    return recordError() == AL_NO_ERROR;
}

bool LDSoundSource::rewind() {
    alGetError();
    alSourceRewind(m_sourceId);
    return recordError() == AL_NO_ERROR;
}

bool LDSoundSource::stop() {
    alGetError();
    alSourceStop(m_sourceId);
    return recordError() == AL_NO_ERROR;
}

bool LDSoundSource::isPlaying() {
    ALint state = 0;
    alGetSourcei(m_sourceId, AL_SOURCE_STATE, &state);
    recordError();
    return state == AL_PLAYING;
}

float LDSoundSource::pitch() {
    ALfloat value = 0.0f;
    alGetSourcef(m_sourceId, AL_PITCH, &value);
    recordError();
    return value;
}

void LDSoundSource::setPitch(float pitch) {
    alSourcef(m_sourceId, AL_PITCH, pitch);
    recordError();
}

float LDSoundSource::pan() {
    ALfloat position[3] = {0.0f, 0.0f, 0.0f};
    alGetSourcefv(m_sourceId, AL_POSITION, position);
    recordError();
    return position[0];
}

void LDSoundSource::setPan(float pan) {
    const ALfloat position[3] = {pan, 0.0f, 0.0f};
    alSourcefv(m_sourceId, AL_POSITION, position);
    recordError();
}

float LDSoundSource::gain() {
    if (m_mute) {
        return m_preMuteGain;
    }
    ALfloat value = 0.0f;
    alGetSourcef(m_sourceId, AL_GAIN, &value);
    recordError();
    return value;
}

void LDSoundSource::setGain(float gain) {
    if (m_mute) {
        m_preMuteGain = gain;
        return;
    }
    alSourcef(m_sourceId, AL_GAIN, gain);
    recordError();
}

bool LDSoundSource::looping() {
    ALfloat value = 0.0f;
    alGetSourcef(m_sourceId, AL_LOOPING, &value);
    recordError();
    return value != 0.0f;
}

void LDSoundSource::setLooping(bool looping) {
    alSourcei(m_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    recordError();
}

void LDSoundSource::setSoundId(int soundId) {
    if (auto engine = m_engine.lock()) {
        engine->_soundSourceAttachToBuffer(this, soundId);
    }
}

float LDSoundSource::durationInSeconds() {
    auto engine = m_engine.lock();
    // With the engine gone the answer is -1, the same as for a sound that is not loaded.
    return engine ? engine->bufferDurationInSeconds(m_soundId) : -1.0f;
}

void LDSoundSource::setMute(bool mute) {
    if (mute == m_mute) {
        return;
    }
    if (mute) {
        // Must run before m_mute is set: once muted, gain() answers m_preMuteGain and no longer
        // asks OpenAL.
        m_preMuteGain = gain();
        alSourcef(m_sourceId, AL_GAIN, 0.0f);
        recordError();
        m_mute = true;
    } else {
        // The flag is cleared first, or setGain would only store the value again. A source muted
        // at 0.8 and set to 0.5 meanwhile comes back at 0.5.
        m_mute = false;
        setGain(m_preMuteGain);
    }
}

void LDSoundSource::setEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    // Disabling stops the sound and play() then refuses; enabling again does not restart it.
    if (!enabled) {
        stop();
    }
}
