#pragma once
// Short sound effects on OpenAL. Sounds are small integer ids into a table of PCM buffers (64
// entries, growing by 16); they play on a pool of at most 32 sources split into source groups.
// Playing takes a free source of a group and answers its OpenAL source id, which the caller keeps
// to stop, pause or resume that one sound, or CD_MUTE or CD_NO_SOURCE.
//
// Everything runs on the main thread except buffer loading, which may also run on the
// asynchronous loader: loads are serialised by a lock, and play reads a buffer's state without it
// (only loaded buffers play). The device and context are the process's shared ones
// (plat::media::OpenALDevice). The engine holds the device mixing only while one of its sources
// plays: a play takes the hold, and a check every kSilenceCheckSeconds lets it go once none does.

#include "engine/audio/LDAudioInterruptProtocol.h"
#include "engine/audio/LDBufferTable.h"
#include "engine/audio/LDSoundEngineConstants.h"
#include "platform/foundation/Value.h"
#include "platform/media/OpenALDevice.h"

#include <AL/alc.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LDBufferLoadRequest;
class LDSoundSource;

namespace plat {
class Timer;
}

class LDSoundEngine : public LDAudioInterruptProtocol, public std::enable_shared_from_this<LDSoundEngine> {
public:
    // The output rate of engines created later (default 44,100 Hz).
    static void setMixerSampleRate(float sampleRate);

    // An engine that is not functioning() when no OpenAL device could be opened.
    static std::shared_ptr<LDSoundEngine> create();
    ~LDSoundEngine() override;
    LDSoundEngine(const LDSoundEngine&) = delete;
    LDSoundEngine& operator=(const LDSoundEngine&) = delete;

    // Replaces every group (stopping all sounds). Groups take consecutive sources; a group keeps
    // only sources that were created.
    void defineSourceGroups(const int* sourceGroupDefinitions, int total);
    // A list of sizes; an entry that is not a number counts as 0.
    void defineSourceGroups(const plat::Value& sourceGroupDefinitions);
    uint64_t sourceGroupTotal() const { return m_sourceGroups.size(); }
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // true silences the group (stopping it): play answers CD_MUTE for it until set back to false.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId) const;
    void stopSourceGroup(int sourceGroupId);

    // The table never grows past this many entries: a larger sound id is refused with a log line.
    static constexpr int kBufferTotalLimit = 65536;

    bool loadBuffer(int soundId, const std::string& filePath);
    bool loadBufferFromData(int soundId, const void* soundData, int32_t format, int32_t size, int32_t freq);
    bool unloadBuffer(int soundId);
    void loadBuffersAsynchronously(std::vector<std::shared_ptr<LDBufferLoadRequest>> loadRequests);
    bool validateBufferId(int soundId) const;
    // -1 for an id that is not a loaded buffer.
    float bufferDurationInSeconds(int soundId) const;
    int32_t bufferSizeInBytes(int soundId) const;
    int32_t bufferFrequencyInHertz(int soundId) const;

    uint32_t playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    void stopSound(uint32_t sourceId);
    void pauseSound(uint32_t sourceId);
    // Plays the source again only when it is paused.
    void resumeSound(uint32_t sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    // Reserves a source of the group for the sound; null when none is free or the sound id is
    // outside the table.
    std::shared_ptr<LDSoundSource> soundSourceForSound(int soundId, int sourceGroupId);

    float masterGain() const;
    void setMasterGain(float newGainValue);
    bool mute() const override { return m_mute; }
    void setMute(bool newMuteValue) override;
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabledValue) override;

    ALCcontext* openALContext() const;
    int32_t lastErrorCode() const { return m_lastErrorCode; }
    bool functioning() const { return m_functioning; }
    float asynchLoadProgress() const { return m_asynchLoadProgress; }
    void setAsynchLoadProgress(float progress) { m_asynchLoadProgress = progress; }
    bool getGainWorks() const { return m_getGainWorks; }
    int sourceTotal() const { return m_sourceTotal; }
    int bufferTotal() const { return m_buffers.total(); }

    // How often a playing engine looks whether its sounds have all ended.
    static constexpr double kSilenceCheckSeconds = 0.5;
    bool isHoldingMixing() const { return m_mixing.isHeld(); }

    // For LDSoundSource. Called before a source is played: the device mixes until it ends.
    void _mixWhilePlaying();
    bool _soundSourceAttachToBuffer(LDSoundSource* soundSource, int soundId);
    void _soundSourcePreRelease(LDSoundSource* soundSource);

private:
    struct _sourceInfo {
        bool usable = false;
        uint32_t sourceId = 0;
        std::atomic<uint32_t> attachedBufferId{0};  // also cleared by an unload on the loader thread
    };
    struct _sourceGroup {
        int startIndex = 0;
        int currentIndex = 0;
        int totalSources = 0;
        bool enabled = false;  // true: silenced
        bool nonInterruptible = false;
        std::vector<int> sourceStatuses;  // (source index << 1) | lock bit
    };

    LDSoundEngine();
    bool _initOpenAL();
    void _generateBuffers(int startIndex, int endIndex);
    void _generateSources();
    void _testGetGain();
    uint32_t _getSourceIndexForSourceGroup(int sourceGroupId);
    void _lockSource(int sourceIndex, bool lock);
    _sourceGroup* group(int sourceGroupId);
    const _sourceGroup* group(int sourceGroupId) const;
    int sourceIndexOf(uint32_t sourceId) const;
    bool sourceIsPlaying(uint32_t sourceId) const;
    void letGoWhenSilent();
    int32_t recordError();

    LDBufferTable m_buffers{CD_BUFFERS_START, CD_BUFFERS_INCREMENT};
    std::array<_sourceInfo, CD_SOURCE_LIMIT> m_sources;
    std::vector<_sourceGroup> m_sourceGroups;
    std::shared_ptr<plat::media::OpenALDevice> m_device;
    plat::media::OpenALDevice::MixingHold m_mixing;  // held while a source may play
    std::shared_ptr<plat::Timer> m_silenceCheck;     // running while m_mixing is held
    float m_preMuteGain = 1.0f;
    std::recursive_mutex _mutexBufferLoad;
    std::mutex m_asynchLoadLock;
    bool m_mute = false;
    bool m_enabled = true;
    std::atomic<int32_t> m_lastErrorCode{0};
    bool m_functioning = false;
    std::atomic<float> m_asynchLoadProgress{0.0f};
    bool m_getGainWorks = false;
    int m_sourceTotal = 0;
};
