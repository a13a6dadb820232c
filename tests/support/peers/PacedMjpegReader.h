#pragma once
// A motion-JPEG client that reads only when told, like a receiver that decodes slowly. Its receive
// buffer is fixed before it connects; each readFrame() takes exactly one frame part off the
// connection (and at most a few hundred bytes beyond it), so what it has not read yet waits in
// that buffer and, behind it, in the sender's. Every frame it reads is kept with the Clock time
// at which it was read.

#include "platform/foundation/Data.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace support {

class PacedMjpegReader {
public:
    struct Frame {
        plat::Data jpeg;
        double time = 0;  // plat::Clock::now() when its last byte was read
    };

    // Connects to host:port from `fromAddress` ("" for any) and asks for `path`; a `receiveBuffer`
    // of 0 keeps the system's size.
    PacedMjpegReader(const std::string& host, uint16_t port, const std::string& path, int receiveBuffer,
                     const std::string& fromAddress = "");
    ~PacedMjpegReader();
    PacedMjpegReader(const PacedMjpegReader&) = delete;
    PacedMjpegReader& operator=(const PacedMjpegReader&) = delete;

    bool isConnected() const { return m_fd >= 0; }
    // The next frame, waiting up to `realSeconds` for its bytes; none on time-out or at the end
    // of the stream. One caller at a time.
    std::optional<Frame> readFrame(double realSeconds = 10.0);
    std::vector<Frame> frames() const;

private:
    // Appends up to `most` bytes once some arrive before `deadline` (steady-clock seconds).
    bool receive(size_t most, double deadline);
    // A frame whose bytes are all in m_buffer, taken out of it.
    std::optional<plat::Data> takeFrame(size_t& missing);

    int m_fd = -1;
    std::string m_buffer;       // received, not yet parsed
    std::string m_boundary;     // "--" and the boundary, once the reply header is in
    mutable std::mutex m_lock;  // guards m_frames
    std::vector<Frame> m_frames;
};

}  // namespace support
