#pragma once
// Plays one sound file through the process's OpenAL device. The file is decoded whole when the
// player is made (a missing or undecodable file gives no player and an error). play() returns at
// once; a thread of the player's own waits for the source's end (when nothing plays it waits for a
// play) and, when the last loop ends, tells the delegate on the main queue, once per play. The
// device mixes only while a player plays (OpenALDevice::holdMixing). numberOfLoops counts the extra passes (-1: for
// ever). The current time may be set before playing; play starts there. An interruption of the audio session pauses the
// players that play and tells their delegates when it begins and ends.

#include "platform/core/Thread.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/OpenALDevice.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace plat::media {

class AudioPlayer;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlayingSuccessfully(AudioPlayer& /*player*/, bool /*flag*/) {}
    virtual void audioPlayerBeginInterruption(AudioPlayer& /*player*/) {}
    virtual void audioPlayerEndInterruption(AudioPlayer& /*player*/) {}
};

class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
public:
    static std::shared_ptr<AudioPlayer> createWithContentsOfURL(const URL& url, Error* error = nullptr);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Uploads the sound; play() does it when needed. False without an OpenAL device.
    bool prepareToPlay();
    bool play();
    void pause();
    // Stops and rewinds; the delegate hears nothing.
    void stop();
    bool isPlaying() const;

    double duration() const { return m_audio.duration(); }
    // Within the current pass.
    double currentTime() const;
    void setCurrentTime(double seconds);
    float volume() const { return m_volume; }
    void setVolume(float volume);
    long numberOfLoops() const { return m_loops; }
    void setNumberOfLoops(long loops) { m_loops = loops; }
    const URL& url() const { return m_url; }

    std::shared_ptr<AudioPlayerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { m_delegate = std::move(delegate); }

    AudioPlayer(URL url, DecodedAudio audio);

    // For the audio session: begins (pausing the players that play) or ends an interruption.
    static void interruptAll(bool begin);

private:
    void watch();
    void finished();
    bool queued() const;         // the source holds the sound (playing or paused)
    double secondsLeft() const;  // of the passes queued, at the device's pace; negative: for ever
    void stopped();              // the source is no longer playing: the device may pause

    URL m_url;
    DecodedAudio m_audio;
    std::shared_ptr<OpenALDevice> m_device;
    unsigned m_source = 0;
    unsigned m_buffer = 0;
    float m_volume = 1.0f;
    long m_loops = 0;
    std::weak_ptr<AudioPlayerDelegate> m_delegate;
    bool m_interrupted = false;  // paused by an interruption that has not ended

    mutable std::mutex m_lock;  // guards the fields below and the OpenAL calls
    std::condition_variable m_wake;
    bool m_playing = false;
    long m_passes = 0;                  // buffers queued by the last play from the start
    OpenALDevice::MixingHold m_mixing;  // held while playing
    double m_startTime = 0;             // where the next play from the start begins, in seconds
    bool m_quit = false;
    Thread m_watcher;
};

}  // namespace plat::media
