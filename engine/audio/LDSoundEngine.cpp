/*
 * Plays short sounds from numbered buffers on a fixed pool of OpenAL sources divided into groups.
 * A load fills a buffer and marks it loaded; playSound then checks that mark, takes the next
 * source of a group, attaches the buffer and starts it. Sources can also be reserved through a
 * sound source object, which locks them out of that rotation until it is released. While something
 * plays the engine holds the device's mixing, and a timer gives it back once all sources are
 * silent. Because the OpenAL error flag is sticky, it is cleared before calls whose result
 * matters.
 */
#include "engine/audio/LDSoundEngine.h"

#include "engine/audio/LDAsynchBufferLoader.h"
#include "engine/audio/LDOpenALSupport.h"
#include "engine/audio/LDSoundSource.h"
#include "engine/audio/LDUtilities.h"
#include "engine/base/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/media/OpenALDevice.h"

#include <AL/al.h>

#include <cstdlib>

namespace {

// Guards the rate, its flag and the function pointer below, which are shared by all engines in the
// process.
std::mutex g_mixerLock;
float g_mixerOutputRate = CD_DEFAULT_MIXER_RATE;
bool g_mixerRateSet = false;

using alcMacOSXMixerOutputRateProcPtr = ALvoid (*)(const ALdouble value);
alcMacOSXMixerOutputRateProcPtr g_mixerOutputRateProc = nullptr;

// Settles the rate for a new engine, falling back to the default if none was set, and passes it to
// the mixer extension where OpenAL offers one. The lookup is repeated on later calls until it
// succeeds.
float mixerRate() {
    std::lock_guard guard(g_mixerLock);
    if (!g_mixerRateSet) {
        g_mixerOutputRate = CD_DEFAULT_MIXER_RATE;
        g_mixerRateSet = true;
    }
    if (!g_mixerOutputRateProc) {
        g_mixerOutputRateProc =
            reinterpret_cast<alcMacOSXMixerOutputRateProcPtr>(alcGetProcAddress(nullptr, "alcMacOSXMixerOutputRate"));
    }
    if (g_mixerOutputRateProc) {
        g_mixerOutputRateProc(g_mixerOutputRate);
    }
    return g_mixerOutputRate;
}

// Frames per byte: a 16-bit stereo frame takes 4 bytes, hence 0.25. An unknown format gives 0 and
// so a duration of 0.
float durationFactor(int32_t format) {
    switch (format) {
        case AL_FORMAT_MONO8:
            return 1.0f;
        case AL_FORMAT_MONO16:
        case AL_FORMAT_STEREO8:
            return 0.5f;
        case AL_FORMAT_STEREO16:
            return 0.25f;
        default:
            return 0.0f;
    }
}

// A source status holds the source index shifted left by one, with the lock in the lowest bit.
// Source 5 is 10 when free and 11 when locked.
constexpr int kLockBit = 1;

}  // namespace

// Takes effect when the next engine is created, since the rate is read only while OpenAL is being
// set up.
void LDSoundEngine::setMixerSampleRate(float sampleRate) {
    std::lock_guard guard(g_mixerLock);
    g_mixerOutputRate = sampleRate;
    g_mixerRateSet = true;
}

std::shared_ptr<LDSoundEngine> LDSoundEngine::create() {
    // The engine must live in a shared pointer, because the silence timer, sound sources and
    // asynchronous loader are given pointers made from it.
    return std::shared_ptr<LDSoundEngine>(new LDSoundEngine());
}

LDSoundEngine::LDSoundEngine() {
    if (!_initOpenAL()) {
        return;
    }
    // Starts with one group holding every source, so group 0 is usable before the caller defines
    // any.
    const int all = m_sourceTotal;
    defineSourceGroups(&all, 1);
    m_functioning = true;
    m_preMuteGain = masterGain();
    _testGetGain();
}

bool LDSoundEngine::_initOpenAL() {
    m_device = plat::media::OpenALDevice::shared(static_cast<int>(mixerRate()));
    if (!m_device) {
        return false;
    }
    if (m_device->context()) {
        // OpenAL calls act on the current context, so it has to be set before any names are
        // generated.
        alcMakeContextCurrent(m_device->context());
        _generateBuffers(0, m_buffers.total() - 1);
        _generateSources();
    }
    alGetError();
    return true;
}

// Both ends are included. An entry that gets no name is marked failed and the loop goes on with
// the next.
void LDSoundEngine::_generateBuffers(int startIndex, int endIndex) {
    alGetError();
    for (int i = startIndex; i <= endIndex; ++i) {
        auto* entry = m_buffers.at(i);
        ALuint name = 0;
        alGenBuffers(1, &name);
        entry->bufferId = name;
        entry->bufferData = nullptr;
        entry->bufferState = alGetError() == AL_NO_ERROR ? CD_BS_EMPTY : CD_BS_FAILED;
    }
}

// Takes sources until OpenAL refuses one or the limit is reached. The usable ones therefore form
// an unbroken run from 0, which lets other loops stop at m_sourceTotal. If the request at index 32
// fails, the total is 32.
void LDSoundEngine::_generateSources() {
    m_sourceTotal = 0;
    for (int i = 0; i < CD_SOURCE_LIMIT; ++i) {
        alGetError();
        ALuint name = 0;
        alGenSources(1, &name);
        bool ok = alGetError() == AL_NO_ERROR;
        if (ok) {
            m_sources[i].sourceId = name;
            alSourcei(name, AL_BUFFER, 0);
            ok = alGetError() == AL_NO_ERROR;
        }
        if (!ok) {
            for (int j = i; j < CD_SOURCE_LIMIT; ++j) {
                m_sources[j].usable = false;
            }
            return;
        }
        m_sources[i].usable = true;
        ++m_sourceTotal;
    }
}

void LDSoundEngine::_testGetGain() {
    if (m_sourceTotal == 0) {
        m_getGainWorks = false;
        return;
    }
    const float testValue = 0.7f;
    const ALuint testSource = m_sources[0].sourceId;
    // Writing 0 first ensures that a matching read can only come from the second write. The same
    // float goes in and out, so an exact comparison is meant.
    alSourcef(testSource, AL_GAIN, 0.0f);
    alSourcef(testSource, AL_GAIN, testValue);
    ALfloat gainVal = 0.0f;
    alGetSourcef(testSource, AL_GAIN, &gainVal);
    m_getGainWorks = gainVal == testValue;
}

LDSoundEngine::~LDSoundEngine() {
    // Sources are deleted before buffers, because OpenAL refuses to delete a buffer that is still
    // attached to a source.
    stopAllSounds();
    m_sourceGroups.clear();
    if (m_device && m_device->context()) {
        alcMakeContextCurrent(m_device->context());
        for (int i = 0; i < m_sourceTotal; ++i) {
            const ALuint name = m_sources[i].sourceId;
            alSourcei(name, AL_BUFFER, 0);
            alDeleteSources(1, &name);
            recordError();
        }
        for (int i = 0; i < m_buffers.total(); ++i) {
            const ALuint name = m_buffers.at(i)->bufferId;
            alDeleteBuffers(1, &name);
        }
    }
    // The device pauses, or closes, when nothing else uses it.
    if (m_silenceCheck) {
        m_silenceCheck->invalidate();
    }
    m_mixing.release();
    m_device.reset();
}

// Reading the error also clears it in OpenAL, so the code is kept in m_lastErrorCode. A success
// overwrites an earlier failure.
int32_t LDSoundEngine::recordError() {
    const int32_t error = alGetError();
    m_lastErrorCode = error;
    return error;
}

ALCcontext* LDSoundEngine::openALContext() const {
    return m_device ? m_device->context() : nullptr;
}

// Source groups

void LDSoundEngine::defineSourceGroups(const int* sourceGroupDefinitions, int total) {
    // Sounds are stopped first, as their sources may move to another group.
    if (!m_sourceGroups.empty()) {
        stopAllSounds();
        m_sourceGroups.clear();
    }
    if (!sourceGroupDefinitions || total <= 0) {
        return;
    }
    std::vector<_sourceGroup> groups(static_cast<size_t>(total));
    int sourceIndex = 0;
    for (int i = 0; i < total; ++i) {
        _sourceGroup& defined = groups[i];
        for (int n = 0; n < sourceGroupDefinitions[i]; ++n, ++sourceIndex) {
            // Sources are dealt out in order until they run out. With 32 sources and sizes 20 and
            // 16, the first group gets 0 to 19 and the second only 20 to 31, so its total is 12.
            if (sourceIndex < m_sourceTotal) {
                defined.sourceStatuses.push_back(sourceIndex << 1);
            }
        }
        defined.totalSources = static_cast<int>(defined.sourceStatuses.size());
    }
    m_sourceGroups = std::move(groups);
}

void LDSoundEngine::defineSourceGroups(const plat::Value& sourceGroupDefinitions) {
    std::vector<int> sizes;
    if (sourceGroupDefinitions.isArray()) {
        for (const auto& entry : sourceGroupDefinitions) {
            // An entry that is not a number becomes an empty group, so the groups after it keep
            // their ids. A value that is not an array removes all groups.
            sizes.push_back(entry.isNumeric() ? entry.asInt() : 0);
        }
    }
    defineSourceGroups(sizes.data(), static_cast<int>(sizes.size()));
}

// Returns null for an id outside the defined groups. The pointer is valid only until the groups
// are defined again.
LDSoundEngine::_sourceGroup* LDSoundEngine::group(int sourceGroupId) {
    if (sourceGroupId < 0 || static_cast<size_t>(sourceGroupId) >= m_sourceGroups.size()) {
        return nullptr;
    }
    return &m_sourceGroups[static_cast<size_t>(sourceGroupId)];
}

const LDSoundEngine::_sourceGroup* LDSoundEngine::group(int sourceGroupId) const {
    return const_cast<LDSoundEngine*>(this)->group(sourceGroupId);
}

void LDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    // In such a group a playing source is passed over when a new sound needs one; otherwise it may
    // be cut off.
    if (auto* g = group(sourceGroupId)) {
        g->nonInterruptible = isNonInterruptible;
    }
}

void LDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    if (auto* g = group(sourceGroupId)) {
        g->enabled = enabled;
        if (enabled) {
            stopSourceGroup(sourceGroupId);
        }
    }
}

bool LDSoundEngine::sourceGroupEnabled(int sourceGroupId) const {
    const auto* g = group(sourceGroupId);
    return g && g->enabled;
}

void LDSoundEngine::stopSourceGroup(int sourceGroupId) {
    auto* g = group(sourceGroupId);
    if (!m_functioning || !g) {
        return;
    }
    // Locked sources are stopped too, as the shift drops the lock bit.
    for (int status : g->sourceStatuses) {
        alSourceStop(m_sources[status >> 1].sourceId);
    }
    alGetError();
}

// If the query fails, state stays 0, which does not count as playing.
bool LDSoundEngine::sourceIsPlaying(uint32_t sourceId) const {
    ALint state = 0;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Called before each start or resume. It takes at most one hold on the mixing and keeps one timer,
// so repeated calls are cheap.
void LDSoundEngine::_mixWhilePlaying() {
    if (!m_device) {
        return;
    }
    if (!m_mixing.isHeld()) {
        m_mixing = m_device->holdMixing();
    }
    if (!m_silenceCheck || !m_silenceCheck->isValid()) {
        // The timer captures a weak pointer so that it does not keep the engine alive; once the
        // engine is gone it cancels itself.
        std::weak_ptr<LDSoundEngine> weakSelf = weak_from_this();
        m_silenceCheck = plat::Timer::scheduledTimer(kSilenceCheckSeconds, true, [weakSelf](plat::Timer& timer) {
            if (auto self = weakSelf.lock()) {
                self->letGoWhenSilent();
            } else {
                timer.invalidate();
            }
        });
    }
}

// A paused source counts as silent, so mixing may be released while sounds are paused. That is why
// resumeSound asks for it again.
void LDSoundEngine::letGoWhenSilent() {
    for (int i = 0; i < m_sourceTotal; ++i) {
        if (sourceIsPlaying(m_sources[i].sourceId)) {
            return;
        }
    }
    alGetError();
    m_silenceCheck->invalidate();
    m_silenceCheck.reset();
    m_mixing.release();
}

// Round robin: the search begins after the source handed out last and goes once around the group.
// It gives CD_NO_SOURCE for an unknown or empty group, or when every source is locked or, in a
// non-interruptible group, busy.
uint32_t LDSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId) {
    auto* g = group(sourceGroupId);
    if (!g || g->totalSources == 0) {
        return CD_NO_SOURCE;
    }
    uint32_t found = CD_NO_SOURCE;
    g->currentIndex = g->startIndex;
    do {
        const int status = g->sourceStatuses[static_cast<size_t>(g->currentIndex)];
        if ((status & kLockBit) == 0) {
            const int index = status >> 1;
            if (!g->nonInterruptible || !sourceIsPlaying(m_sources[index].sourceId)) {
                found = static_cast<uint32_t>(index);
                // The next search starts one further on, so the source used longest ago tends to
                // be taken first. In a group of 4, taking position 3 sets the start to 4, which is
                // wrapped to 0 below.
                g->startIndex = g->currentIndex + 1;
                break;
            }
        }
        g->currentIndex = (g->currentIndex + 1) % g->totalSources;
    } while (g->currentIndex != g->startIndex);
    if (g->startIndex >= g->totalSources) {
        g->startIndex = 0;
    }
    return found;
}

// A source belongs to at most one group, so the search ends at the first match. A source in no
// group is left alone.
void LDSoundEngine::_lockSource(int sourceIndex, bool lock) {
    for (auto& g : m_sourceGroups) {
        for (int& status : g.sourceStatuses) {
            if ((status >> 1) == sourceIndex) {
                status = lock ? (status | kLockBit) : (status & ~kLockBit);
                return;
            }
        }
    }
}

int LDSoundEngine::sourceIndexOf(uint32_t sourceId) const {
    for (int i = 0; i < m_sourceTotal; ++i) {
        if (m_sources[i].sourceId == sourceId) {
            return i;
        }
    }
    return -1;
}

// Buffers

bool LDSoundEngine::validateBufferId(int soundId) const {
    const auto* entry = m_buffers.at(soundId);
    // The acquire pairs with the release store at the end of loadBufferFromData: a thread that
    // sees the buffer loaded also sees its format, size and frequency.
    return entry && entry->bufferState.load(std::memory_order_acquire) == CD_BS_LOADED;
}

float LDSoundEngine::bufferDurationInSeconds(int soundId) const {
    if (!validateBufferId(soundId)) {
        return -1.0f;
    }
    const auto* entry = m_buffers.at(soundId);
    // For example, 88200 bytes of 16-bit stereo at 44100 Hz give 0.25 * 88200 / 44100 = 0.5
    // seconds.
    return durationFactor(entry->format) * static_cast<float>(entry->sizeInBytes) /
           static_cast<float>(entry->frequencyInHz);
}

int32_t LDSoundEngine::bufferSizeInBytes(int soundId) const {
    return validateBufferId(soundId) ? m_buffers.at(soundId)->sizeInBytes.load() : -1;
}

int32_t LDSoundEngine::bufferFrequencyInHertz(int soundId) const {
    return validateBufferId(soundId) ? m_buffers.at(soundId)->frequencyInHz.load() : -1;
}

bool LDSoundEngine::loadBufferFromData(int soundId, const void* soundData, int32_t format, int32_t size, int32_t freq) {
    // unloadBuffer takes this mutex again on the same thread, so it has to be a recursive one.
    std::lock_guard guard(_mutexBufferLoad);
    if (!m_functioning || soundId < 0) {
        return false;
    }
    if (soundId >= kBufferTotalLimit) {
        lumo2d::log("LDSoundEngine::loadBufferFromData: sound id %d is past the limit of %d buffers", soundId,
                    kBufferTotalLimit);
        return false;
    }
    const int total = m_buffers.total();
    if (soundId >= total) {
        // Grows in whole steps, enough to include soundId. If the step were 50 and the total 100,
        // id 160 would need 60 / 50 + 1 = 2 steps, giving 200.
        const int increments = (soundId - total) / CD_BUFFERS_INCREMENT + 1;
        const int newTotal = total + increments * CD_BUFFERS_INCREMENT;
        if (!m_buffers.grow(newTotal)) {
            return false;
        }
        _generateBuffers(total, newTotal - 1);
    }
    auto* entry = m_buffers.at(soundId);
    if (!soundData) {
        entry->bufferState = CD_BS_FAILED;
        return false;
    }
    // An entry that was used or has failed goes through unloadBuffer, which detaches it from
    // sources and gives it a fresh OpenAL name.
    if (entry->bufferState != CD_BS_EMPTY && !unloadBuffer(soundId)) {
        return false;
    }
    alGetError();
    alBufferData(entry->bufferId, format, soundData, size, freq);
    if (recordError() != AL_NO_ERROR) {
        entry->bufferState = CD_BS_FAILED;
        return false;
    }
    entry->format = format;
    entry->sizeInBytes = size;
    entry->frequencyInHz = freq;
    // Stored last, so that no reader takes the buffer as loaded while the fields above still
    // describe the previous sound.
    entry->bufferState.store(CD_BS_LOADED, std::memory_order_release);
    return true;
}

bool LDSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    const std::string path = LDUtilities::fullPathFromRelativePath(filePath);
    if (path.empty()) {
        return false;
    }
    const plat::URL fileURL = plat::URL::fileURLWithPath(path);
    uint32_t size = 0;
    int32_t format = 0;
    int32_t freq = 0;
    void* data = LDGetOpenALAudioData(fileURL, &size, &format, &freq);
    // An unreadable file arrives here as null data, which marks the buffer as failed. An empty
    // path has returned earlier and leaves the buffer as it was.
    const bool loaded = loadBufferFromData(soundId, data, format, static_cast<int32_t>(size), freq);
    // OpenAL has made its own copy of the samples, so the block can go. Freeing null does nothing.
    std::free(data);
    return loaded;
}

bool LDSoundEngine::unloadBuffer(int soundId) {
    std::lock_guard guard(_mutexBufferLoad);
    auto* entry = m_buffers.at(soundId);
    if (!m_functioning || !entry) {
        return false;
    }
    const uint32_t bufferId = entry->bufferId;
    // Every source using the buffer must let go of it, or OpenAL would refuse the deletion below.
    for (int i = 0; i < m_sourceTotal; ++i) {
        auto& source = m_sources[i];
        if (source.attachedBufferId == bufferId) {
            alSourceStop(source.sourceId);
            alSourcei(source.sourceId, AL_BUFFER, 0);
            if (recordError() == AL_NO_ERROR) {
                source.attachedBufferId = 0;
            }
        }
    }
    // Cleared before the name is deleted, so validateBufferId already refuses the sound while it
    // is being replaced.
    entry->bufferState = CD_BS_EMPTY;
    ALuint name = bufferId;
    alDeleteBuffers(1, &name);
    if (recordError() != AL_NO_ERROR) {
        entry->bufferState = CD_BS_FAILED;
        return false;
    }
    // A new name is generated at once, so the sound id can be loaded again without further setup.
    alGenBuffers(1, &name);
    entry->bufferId = name;
    if (recordError() != AL_NO_ERROR) {
        entry->bufferState = CD_BS_FAILED;
        return false;
    }
    return true;
}

void LDSoundEngine::loadBuffersAsynchronously(std::vector<std::shared_ptr<LDBufferLoadRequest>> loadRequests) {
    std::lock_guard guard(m_asynchLoadLock);
    // Progress starts from 0 for each batch of requests.
    m_asynchLoadProgress = 0.0f;
    plat::OperationQueue loaderQueue;
    loaderQueue.add(LDAsynchBufferLoader::create(std::move(loadRequests), shared_from_this()));
}

// Playing

uint32_t LDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop) {
    if (!m_enabled || !m_functioning || !validateBufferId(soundId) || sourceGroupEnabled(sourceGroupId)) {
        return CD_MUTE;
    }
    const uint32_t sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == CD_NO_SOURCE) {
        return CD_NO_SOURCE;
    }
    auto& source = m_sources[sourceIndex];
    const uint32_t bufferId = m_buffers.at(soundId)->bufferId;
    alGetError();
    // OpenAL does not accept a new buffer on a source that is playing.
    if (sourceIsPlaying(source.sourceId)) {
        alSourceStop(source.sourceId);
    }
    alSourcei(source.sourceId, AL_BUFFER, static_cast<ALint>(bufferId));
    alSourcef(source.sourceId, AL_PITCH, pitch);
    alSourcei(source.sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source.sourceId, AL_GAIN, gain);
    // Panning is done by moving the source along the x axis. OpenAL positions mono sounds only, so
    // stereo buffers are not panned.
    const ALfloat position[3] = {pan, 0.0f, 0.0f};
    alSourcefv(source.sourceId, AL_POSITION, position);
    // Drops errors from the settings above, so the result depends only on whether the source
    // starts.
    alGetError();
    _mixWhilePlaying();
    alSourcePlay(source.sourceId);
    if (recordError() != AL_NO_ERROR) {
        // Without a current context no sound can play, so observers are told; other errors only
        // reach the caller.
        if (!alcGetCurrentContext()) {
            plat::NotificationCenter::defaultCenter().post(kLDN_BadAlContext);
        }
        return CD_NO_SOURCE;
    }
    // Remembered so that unloadBuffer can find the sources it has to detach.
    source.attachedBufferId = bufferId;
    // This is the OpenAL name that stopSound, pauseSound and resumeSound expect, not an index into
    // m_sources.
    return source.sourceId;
}

void LDSoundEngine::stopSound(uint32_t sourceId) {
    if (!m_functioning) {
        return;
    }
    alSourceStop(sourceId);
    alGetError();
}

void LDSoundEngine::pauseSound(uint32_t sourceId) {
    if (!m_functioning) {
        return;
    }
    alSourcePause(sourceId);
    alGetError();
}

void LDSoundEngine::resumeSound(uint32_t sourceId) {
    if (!m_functioning) {
        return;
    }
    ALint state = 0;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Playing a source that is not paused would start it from the beginning, so others are left
    // alone.
    if (state == AL_PAUSED) {
        _mixWhilePlaying();
        alSourcePlay(sourceId);
    }
    alGetError();
}

void LDSoundEngine::stopAllSounds() {
    for (int i = 0; i < m_sourceTotal; ++i) {
        alSourceStop(m_sources[i].sourceId);
    }
    alGetError();
}

void LDSoundEngine::pauseAllSounds() {
    for (int i = 0; m_functioning && i < m_sourceTotal; ++i) {
        pauseSound(m_sources[i].sourceId);
    }
}

void LDSoundEngine::resumeAllSounds() {
    // Stopped and finished sources stay silent, but sources paused one by one through pauseSound
    // are resumed as well.
    for (int i = 0; m_functioning && i < m_sourceTotal; ++i) {
        resumeSound(m_sources[i].sourceId);
    }
}

// Reserved sources

std::shared_ptr<LDSoundSource> LDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    // The buffer entry only has to exist; the sound need not be loaded yet.
    if (!m_functioning || !m_buffers.at(soundId)) {
        return nullptr;
    }
    const uint32_t sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == CD_NO_SOURCE) {
        return nullptr;
    }
    std::shared_ptr<LDSoundSource> result(
        new LDSoundSource(m_sources[sourceIndex].sourceId, sourceIndex, weak_from_this()));
    // Locked before anything else can fail, so playSound cannot take the source while the object
    // holds it.
    _lockSource(static_cast<int>(sourceIndex), true);
    if (!_soundSourceAttachToBuffer(result.get(), soundId)) {
        return nullptr;  // discarding it unlocks the source
    }
    // The source may carry settings from an earlier sound, so each is put back to neutral.
    result->setPitch(1.0f);
    result->setPan(0.0f);
    result->setGain(1.0f);
    result->setLooping(false);
    return result;
}

bool LDSoundEngine::_soundSourceAttachToBuffer(LDSoundSource* soundSource, int soundId) {
    const auto* entry = m_buffers.at(soundId);
    if (!entry) {
        return false;
    }
    const uint32_t sourceId = soundSource->m_sourceId;
    if (sourceIsPlaying(sourceId)) {
        alSourceStop(sourceId);
    }
    alGetError();
    const uint32_t bufferId = entry->bufferId;
    alSourcei(sourceId, AL_BUFFER, static_cast<ALint>(bufferId));
    if (recordError() != AL_NO_ERROR) {
        return false;
    }
    // Recorded only after OpenAL accepted the buffer, along with the sound id on the object.
    m_sources[soundSource->m_sourceIndex].attachedBufferId = bufferId;
    soundSource->m_soundId = soundId;
    return true;
}

void LDSoundEngine::_soundSourcePreRelease(LDSoundSource* soundSource) {
    // Returns the source to its group's rotation; it does not stop the sound.
    _lockSource(static_cast<int>(soundSource->m_sourceIndex), false);
}

// Gain, mute and enable

float LDSoundEngine::masterGain() const {
    // While muted the listener's gain is 0, so the remembered value is reported instead.
    if (m_mute) {
        return m_preMuteGain;
    }
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void LDSoundEngine::setMasterGain(float newGainValue) {
    if (m_mute) {
        // A gain set while muted is kept silent and applied on unmuting.
        m_preMuteGain = newGainValue;
    } else {
        alListenerf(AL_GAIN, newGainValue);
    }
}

void LDSoundEngine::setMute(bool newMuteValue) {
    if (newMuteValue == m_mute) {
        return;
    }
    if (newMuteValue) {
        // Read before m_mute changes, as masterGain() would otherwise return the old remembered
        // value. Unmuting clears the flag first for the same reason, so setMasterGain reaches the
        // listener. A gain of 0.8 thus survives a mute and unmute.
        m_preMuteGain = masterGain();
        alListenerf(AL_GAIN, 0.0f);
        m_mute = true;
    } else {
        m_mute = false;
        setMasterGain(m_preMuteGain);
    }
}

void LDSoundEngine::setEnabled(bool enabledValue) {
    if (enabledValue == m_enabled) {
        return;
    }
    m_enabled = enabledValue;
    // Disabling stops every source. Enabling restarts nothing; it only lets playSound work again.
    if (!enabledValue) {
        stopAllSounds();
    }
}
