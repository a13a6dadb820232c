#pragma once
// A receiver's screen showing a motion-JPEG stream: pulls the stream at a URL on a thread of its
// own, from a chosen local address, and keeps every frame (or only counts them). A new start ends
// the pull before it; stop() ends it and returns once its thread has.

#include "platform/foundation/Data.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support {

class MjpegPull {
public:
    explicit MjpegPull(std::string fromAddress = "") : m_fromAddress(std::move(fromAddress)) {}
    ~MjpegPull() { stop(); }
    MjpegPull(const MjpegPull&) = delete;
    MjpegPull& operator=(const MjpegPull&) = delete;

    void start(const std::string& url);
    void stop();

    std::vector<plat::Data> frames() const;
    size_t frameCount() const;
    // Without keeping, frames are only counted (for long runs).
    void setKeepFrames(bool keep);
    bool isPulling() const { return m_pulling; }

private:
    void pull(const std::string& url);
    void takeParts(std::string& buffer, const std::string& boundary);

    const std::string m_fromAddress;
    std::mutex m_control;  // one start or stop at a time
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_pulling = false;
    mutable std::mutex m_lock;  // guards the frames
    std::vector<plat::Data> m_frames;
    size_t m_frameCount = 0;
    bool m_keepFrames = true;
};

}  // namespace support
