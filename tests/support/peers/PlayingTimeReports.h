#pragma once
// Playing times as a dongle reports them on its picture channel: once the fake accepted a film, a
// song or an address, the elapsed play time in seconds (AV_PLAYER_GET_TIME) each second on the
// main queue's clock until the stream stops. A pause holds the count, a seek sets it. Frames come
// in from the fake's thread (the projector's onFrame); reports stop once the object is gone.

#include "tests/support/peers/FakeProjector.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace support {

class PlayingTimeReports : public std::enable_shared_from_this<PlayingTimeReports> {
public:
    static constexpr uint32_t kMediaTag = 8;
    static constexpr double kEvery = 1.0;

    static std::shared_ptr<PlayingTimeReports> create(FakeProjector& projector);

    // A frame the fake's projector read (any thread).
    void observe(const ProjectorFrame& frame);

private:
    explicit PlayingTimeReports(FakeProjector& projector) : m_projector(projector) {}
    void scheduleTick(uint64_t stream);
    void tick(uint64_t stream);

    FakeProjector& m_projector;
    std::mutex m_mutex;     // guards what follows
    uint64_t m_stream = 0;  // counts the streams started; a tick of an earlier one does nothing
    bool m_playing = false;
    bool m_paused = false;
    uint64_t m_elapsed = 0;
};

}  // namespace support
