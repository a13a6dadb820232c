#pragma once
// A V4L2 video capture device (/dev/video*). It streams from memory-mapped buffers in YUYV 4:2:2
// (preferred) or MJPEG at the size nearest the one asked, and hands out the newest frame as BGRA
// scaled to that size; older frames waiting in the driver are dropped, never queued.

#include "platform/foundation/Error.h"
#include "platform/media/SampleBuffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::media {

class V4L2Camera {
public:
    inline static const std::string ErrorDomain = "plat.media.V4L2Camera";
    enum ErrorCode : long { CannotOpen = 1, NotACaptureDevice = 2, NoUsableFormat = 3, CannotStream = 4 };

    // The /dev/video* paths, in name order; whether each captures is known only once opened.
    static std::vector<std::string> devicePaths(const std::string& folder = "/dev");
    // Null, with an error, unless `path` is a device that captures video by streaming.
    static std::unique_ptr<V4L2Camera> open(const std::string& path, Error* error = nullptr);
    ~V4L2Camera();
    V4L2Camera(const V4L2Camera&) = delete;
    V4L2Camera& operator=(const V4L2Camera&) = delete;

    const std::string& path() const { return m_path; }
    const std::string& cardName() const { return m_card; }

    // Starts streaming near width x height; false, with an error, when the device refuses.
    bool start(int width, int height, Error* error = nullptr);
    // The newest frame the device has made since the last call, as BGRA of the size asked at start.
    std::optional<SampleBuffer> latestFrame(double time);
    void stop();
    bool isStreaming() const { return m_streaming; }

private:
    struct Mapping {
        void* address = nullptr;
        size_t length = 0;
    };
    V4L2Camera(int fd, std::string path, std::string card)
        : m_fd(fd), m_path(std::move(path)), m_card(std::move(card)) {}
    std::optional<SampleBuffer> convert(const uint8_t* bytes, size_t used, double time) const;

    int m_fd;
    std::string m_path;
    std::string m_card;
    bool m_streaming = false;
    uint32_t m_format = 0;                              // the fourcc streamed
    int m_width = 0, m_height = 0, m_bytesPerLine = 0;  // as the driver set them
    int m_outWidth = 0, m_outHeight = 0;                // as asked
    std::vector<Mapping> m_buffers;
};

}  // namespace plat::media
