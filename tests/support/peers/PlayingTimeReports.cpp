/*
 * Turns the media commands seen by the fake projector into a once-a-second playing-time report.
 * observe() only updates the state under m_mutex and, on a start, begins a chain of ticks on the
 * main queue; each tick schedules its successor until the stream is stopped, replaced or
 * disconnected. The projector is called only outside the lock.
 */
#include "tests/support/peers/PlayingTimeReports.h"

#include "platform/core/DispatchQueue.h"

namespace support {

namespace {

constexpr uint32_t kFileStart = 1;
constexpr uint32_t kFileStop = 2;
constexpr uint32_t kPlayerGetTime = 9;
constexpr uint32_t kPlayerSeek = 10;
constexpr uint32_t kPlayerPause = 11;
constexpr uint32_t kPlayerResume = 12;
constexpr uint32_t kHttpStart = 18;
constexpr uint32_t kHttpStop = 19;
constexpr uint32_t kAudioStart = 22;
constexpr uint32_t kInt32 = 1;

// Little-endian, so {30, 0, 0, 0} reads as 30; a payload under four bytes counts as 0.
uint32_t payloadU32(const ProjectorFrame& frame) {
    if (frame.payload.size() < 4) {
        return 0;
    }
    const auto* bytes = frame.payload.data();
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}  // namespace

// Ticks rely on weak_from_this(), which needs a shared_ptr owner; make_shared cannot reach the
// private constructor.
std::shared_ptr<PlayingTimeReports> PlayingTimeReports::create(FakeProjector& projector) {
    return std::shared_ptr<PlayingTimeReports>(new PlayingTimeReports(projector));
}

void PlayingTimeReports::observe(const ProjectorFrame& frame) {
    if (frame.tag != kMediaTag) {
        return;
    }
    std::lock_guard lock(m_mutex);
    switch (frame.words[0]) {
        case kFileStart:
        case kHttpStart:
        case kAudioStart:
            m_playing = true;
            m_paused = false;
            m_elapsed = 0;
            // The new number retires any tick still pending from an earlier stream; otherwise two
            // chains would count two seconds per second.
            scheduleTick(++m_stream);
            break;
        case kFileStop:
        case kHttpStop:
            m_playing = false;
            break;
        case kPlayerPause:
            m_paused = true;
            break;
        case kPlayerResume:
            m_paused = false;
            break;
        case kPlayerSeek:
            // The next tick adds one before reporting, so a seek to 30 is followed by 31.
            m_elapsed = payloadU32(frame);
            break;
        default:
            break;
    }
}

void PlayingTimeReports::scheduleTick(uint64_t stream) {
    plat::DispatchQueue::main().after(kEvery, [weak = weak_from_this(), stream] {
        if (auto self = weak.lock()) {
            self->tick(stream);
        }
    });
}

void PlayingTimeReports::tick(uint64_t stream) {
    const bool connected = m_projector.isConnected();
    uint64_t elapsed = 0;
    {
        std::lock_guard lock(m_mutex);
        if (stream != m_stream || !m_playing) {
            return;
        }
        if (!connected) {
            m_playing = false;  // the app went away mid-stream: nothing more to report
            return;
        }
        // Scheduled before the pause check, so the chain keeps running while paused and a resume
        // only has to clear the flag.
        scheduleTick(stream);
        if (m_paused) {
            return;
        }
        elapsed = ++m_elapsed;
    }
    // Sent after the lock is released, so a slow write cannot hold up observe() on the projector's
    // thread.
    m_projector.sendMediaCommand(kPlayerGetTime, kInt32, elapsed);
}

}  // namespace support
