/*
 * Plays a decoded sound through one OpenAL source and reports its end. createWithContentsOfURL
 * decodes the file and registers the player, prepareToPlay uploads the samples, and play queues
 * the buffer once per pass and starts the watcher thread. The watcher sleeps until the computed
 * end, confirms it from the source's state and sends finished to the main queue. m_lock covers the
 * source and the playing state; delegates are called without it, so they may call back into the
 * player.
 */
#include "platform/media/AudioPlayer.h"

#include "platform/core/DispatchQueue.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace plat::media {

namespace {

// Must agree with AL_FORMAT_STEREO16 in prepareToPlay; mono files are converted to two channels by
// the decoder.
constexpr int kChannels = 2;
// Lets a file be decoded, and its duration known, when there is no device, although play then
// returns false.
constexpr int kRateWithoutDevice = 44100;
// Past the end the source's state is read again after this much: the mixer ends a source at its
// next update, a few milliseconds late.
constexpr double kEndMargin = 0.02;

// Every player alive, for the audio session's interruptions.
std::mutex g_playersLock;
// Kept on the heap and not destroyed at exit, so it outlives other static objects. Use it only
// with g_playersLock held.
std::vector<std::weak_ptr<AudioPlayer>>& players() {
    static auto* all = new std::vector<std::weak_ptr<AudioPlayer>>();
    return *all;
}

}  // namespace

std::shared_ptr<AudioPlayer> AudioPlayer::createWithContentsOfURL(const URL& url, Error* error) {
    if (!url.isFileURL()) {
        if (error) {
            *error = Error{kAudioDecoderErrorDomain, 1, "Only local files can be played.", {}};
        }
        return nullptr;
    }
    auto device = OpenALDevice::shared(0);
    // Decoding straight to the device's frequency makes the buffer's rate match the output.
    int rate = device ? device->frequency() : kRateWithoutDevice;
    auto audio = decodeAudioFile(url.path(), rate, kChannels, error);
    if (!audio) {
        return nullptr;
    }
    auto player = std::make_shared<AudioPlayer>(url, std::move(*audio));
    player->m_device = std::move(device);
    std::lock_guard guard(g_playersLock);
    auto& all = players();
    // Players do not remove themselves when destroyed; their expired entries are cleared whenever
    // a new one is made.
    std::erase_if(all, [](const std::weak_ptr<AudioPlayer>& p) { return p.expired(); });
    all.push_back(player);
    return player;
}

AudioPlayer::AudioPlayer(URL url, DecodedAudio audio) : m_url(std::move(url)), m_audio(std::move(audio)) {}

AudioPlayer::~AudioPlayer() {
    {
        // The flag is set under the lock so that the watcher cannot check it, miss the
        // notification and then sleep. The lock must be released before the join, because the
        // watcher needs it to leave its wait.
        std::lock_guard guard(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_watcher.joinable()) {
        m_watcher.join();
    }
    if (m_source) {
        alSourceStop(m_source);
        // OpenAL refuses to delete a buffer that is still attached to a source, so it is detached
        // first. All this comes after the join, since the watcher reads the source.
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
    }
    if (m_buffer) {
        alDeleteBuffers(1, &m_buffer);
    }
}

bool AudioPlayer::prepareToPlay() {
    std::lock_guard guard(m_lock);
    if (m_source) {
        return true;
    }
    if (!m_device || !m_device->context() || m_audio.samples.empty()) {
        return false;
    }
    // Clears any earlier error, so the check below covers only the calls made here.
    alGetError();
    alGenSources(1, &m_source);
    alGenBuffers(1, &m_buffer);
    alBufferData(m_buffer, AL_FORMAT_STEREO16, m_audio.samples.data(),
                 static_cast<ALsizei>(m_audio.samples.size() * sizeof(int16_t)), m_audio.rate);
    alSourcef(m_source, AL_GAIN, m_volume);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &m_source);
        alDeleteBuffers(1, &m_buffer);
        // Zeroed ids make a later call start over instead of taking the upload as done.
        m_source = m_buffer = 0;
        return false;
    }
    return true;
}

bool AudioPlayer::play() {
    // prepareToPlay takes m_lock itself and the mutex is not recursive, so it has to run before
    // the guard below.
    if (!prepareToPlay()) {
        return false;
    }
    std::lock_guard guard(m_lock);
    if (m_playing) {
        return true;
    }
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    // A paused source goes on from where it stood, with the passes it already has. Any other state
    // rebuilds the queue, so a changed loop count takes effect only then.
    if (state != AL_PAUSED) {
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        alSourcei(m_source, AL_LOOPING, m_loops < 0 ? AL_TRUE : AL_FALSE);
        // Two extra loops give three passes, so the same buffer is queued three times. A negative
        // count queues it once and leaves the repeating to AL_LOOPING.
        m_passes = m_loops < 0 ? 1 : m_loops + 1;
        for (long i = 0; i < m_passes; ++i) {
            alSourceQueueBuffers(m_source, 1, &m_buffer);
        }
        // A start time of 1.5 seconds at 44100 becomes sample 66150. It is used up here, so the
        // next play from the start begins at 0.
        alSourcei(m_source, AL_SAMPLE_OFFSET, static_cast<ALint>(std::lround(m_startTime * m_audio.rate)));
        m_startTime = 0;
    }
    // The device resumes before the sound starts.
    m_mixing = m_device->holdMixing();
    alSourcePlay(m_source);
    m_playing = true;
    if (!m_watcher.joinable()) {
        // It waits for the device, which mixes in real time: what it finds reaches the main queue,
        // counted there.
        m_watcher = Thread(
            "plat.audio", [this] { watch(); }, Thread::Counting::Uncounted);
    }
    m_wake.notify_all();
    return true;
}

void AudioPlayer::pause() {
    std::lock_guard guard(m_lock);
    if (m_playing) {
        alSourcePause(m_source);
        stopped();
    }
}

// Callers hold m_lock.
void AudioPlayer::stopped() {
    m_playing = false;
    m_mixing.release();
}

// Clearing m_playing under the lock keeps the watcher from taking this stop for a natural end.
// Removing the buffer leaves nothing queued, so currentTime reads 0.
void AudioPlayer::stop() {
    std::lock_guard guard(m_lock);
    m_startTime = 0;
    if (m_source) {
        alSourceStop(m_source);
        alSourceRewind(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
    }
    stopped();
}

bool AudioPlayer::isPlaying() const {
    std::lock_guard guard(m_lock);
    return m_playing;
}

// Callers hold m_lock. Before the upload there is no source, and the answer is false.
bool AudioPlayer::queued() const {
    ALint state = AL_INITIAL;
    if (m_source) {
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    }
    return state == AL_PLAYING || state == AL_PAUSED;
}

double AudioPlayer::currentTime() const {
    std::lock_guard guard(m_lock);
    if (!queued() || m_audio.frames() == 0) {
        return m_startTime;
    }
    ALint offset = 0;
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
    // The offset runs over the whole queue, so the remainder gives the place within a pass. For a
    // sound of 44100 frames at 44100, offset 110250 lies in the third pass and gives 22050, or 0.5
    // seconds.
    return static_cast<double>(static_cast<size_t>(std::max(offset, 0)) % m_audio.frames()) / m_audio.rate;
}

void AudioPlayer::setCurrentTime(double seconds) {
    std::lock_guard guard(m_lock);
    double clamped = std::clamp(seconds, 0.0, duration());
    if (queued()) {
        alSourcei(m_source, AL_SAMPLE_OFFSET, static_cast<ALint>(std::lround(clamped * m_audio.rate)));
        m_wake.notify_all();  // the end moved
    } else {
        m_startTime = clamped;
    }
}

void AudioPlayer::setVolume(float volume) {
    std::lock_guard guard(m_lock);
    // Stored even without a source; prepareToPlay applies it after the upload.
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    if (m_source) {
        alSourcef(m_source, AL_GAIN, m_volume);
    }
}

// Needs m_lock and an existing source. Two passes of 44100 frames at 44100 with the offset at
// 66150 leave 22050 frames, or 0.5 seconds. The result is held at 0 or above, so a negative value
// can only mean no end.
double AudioPlayer::secondsLeft() const {
    ALint looping = AL_FALSE;
    ALint offset = 0;
    alGetSourcei(m_source, AL_LOOPING, &looping);
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
    if (looping == AL_TRUE || m_audio.rate <= 0) {
        return -1;
    }
    const double frames = static_cast<double>(m_passes) * static_cast<double>(m_audio.frames());
    return std::max(0.0, frames - std::max(offset, 0)) / m_audio.rate;
}

// Holds m_lock except while waiting. Each wake-up reads the state again, so waking early only
// leads to another, shorter wait.
void AudioPlayer::watch() {
    std::unique_lock guard(m_lock);
    while (!m_quit) {
        if (!m_playing) {
            m_wake.wait(guard);
            continue;
        }
        ALint state = AL_PLAYING;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            // Clears m_playing before the report is queued, so one play cannot be reported twice.
            stopped();
            // A weak pointer lets the player be destroyed before the block runs, and means this
            // thread does not become its last owner, which would make the destructor join its own
            // thread.
            std::weak_ptr<AudioPlayer> weak = weak_from_this();
            DispatchQueue::main().async([weak] {
                if (auto self = weak.lock()) {
                    self->finished();
                }
            });
            continue;
        }
        // Until the end, or a pause, stop, seek or quit; a source that loops for ever has no end.
        const double left = secondsLeft();
        if (left < 0) {
            m_wake.wait(guard);
        } else {
            m_wake.wait_for(guard, std::chrono::duration<double>(left + kEndMargin));
        }
    }
}

// Collects strong references under the list's lock and calls delegates after releasing it, so a
// delegate may create a player, which takes that lock too.
void AudioPlayer::interruptAll(bool begin) {
    std::vector<std::shared_ptr<AudioPlayer>> live;
    {
        std::lock_guard guard(g_playersLock);
        for (const auto& weak : players()) {
            if (auto player = weak.lock()) {
                live.push_back(std::move(player));
            }
        }
    }
    for (const auto& player : live) {
        if (begin) {
            if (!player->isPlaying()) {
                continue;
            }
            player->pause();
            // Only players that were playing are marked, so one the user had already paused hears
            // neither the beginning nor the end. The end does not resume playback; that is left to
            // the delegate.
            player->m_interrupted = true;
            if (auto delegate = player->m_delegate.lock()) {
                delegate->audioPlayerBeginInterruption(*player);
            }
        } else if (player->m_interrupted) {
            player->m_interrupted = false;
            if (auto delegate = player->m_delegate.lock()) {
                delegate->audioPlayerEndInterruption(*player);
            }
        }
    }
}

void AudioPlayer::finished() {
    if (auto delegate = m_delegate.lock()) {
        delegate->audioPlayerDidFinishPlayingSuccessfully(*this, true);
    }
}

}  // namespace plat::media
