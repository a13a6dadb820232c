/*
 * Reads pictures from a V4L2 camera through buffers the driver shares by memory mapping. open()
 * checks the device, start() settles a format, maps and queues the buffers and turns streaming on,
 * latestFrame() takes out what is filled and converts the newest, and stop() undoes start(). The
 * driver may choose another size than the one asked, so the camera's size and the output size are
 * kept apart and convert() scales between them. Nothing here locks, so calls on one camera must
 * not overlap.
 */
#include "platform/media/V4L2Camera.h"

#include "platform/media/PixelConversion.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace plat::media {

namespace {

constexpr unsigned kBufferCount = 4;
constexpr int kMaxSide = 8192;

// A signal can interrupt an ioctl before it does its work; such calls are repeated, so callers see
// only real results.
int xioctl(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

void fail(Error* error, long code, const std::string& text) {
    if (error) {
        *error = Error{V4L2Camera::ErrorDomain, code, text, {}};
    }
}

std::string systemText() {
    return std::strerror(errno);
}

}  // namespace

std::vector<std::string> V4L2Camera::devicePaths(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        auto name = entry.path().filename().string();
        // Only "video" followed by digits counts: video0 and video12 pass, video and video0a do
        // not.
        if (name.rfind("video", 0) == 0 && name.size() > 5 &&
            std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            paths.push_back(entry.path().string());
        }
    }
    // Comparing lengths first gives number order within a folder: video2 comes before video10,
    // which plain text order would reverse.
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return paths;
}

std::unique_ptr<V4L2Camera> V4L2Camera::open(const std::string& path, Error* error) {
    // O_NONBLOCK is what lets the loop in latestFrame() end: with no filled buffer, VIDIOC_DQBUF
    // fails with EAGAIN instead of waiting.
    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(error, CannotOpen, "The camera " + path + " cannot be opened: " + systemText() + ".");
        return nullptr;
    }
    struct stat info {};
    v4l2_capability capability{};
    // The checks run in this order so that the V4L2 request is sent only to a character device.
    // When one fails, capability stays zeroed or is not relied on.
    bool isDevice = fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && xioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    // capabilities covers the whole physical device, device_caps just the opened node. One camera
    // can have several nodes, some of which give no pictures, so the node's own set is used when
    // the driver reports it.
    uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!isDevice || !(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
        ::close(fd);
        fail(error, NotACaptureDevice, path + " is not a video capture device.");
        return nullptr;
    }
    // card is a fixed-size array, so the length is bounded by it even if no NUL is found.
    const char* card = reinterpret_cast<const char*>(capability.card);
    std::string name(card, strnlen(card, sizeof capability.card));
    return std::unique_ptr<V4L2Camera>(new V4L2Camera(fd, path, name.empty() ? path : name));
}

V4L2Camera::~V4L2Camera() {
    stop();
    ::close(m_fd);
}

bool V4L2Camera::start(int width, int height, Error* error) {
    // A running stream is ended first, because a driver can refuse a new format while buffers are
    // allocated.
    stop();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        fail(error, NoUsableFormat, "No picture size was asked of the camera.");
        return false;
    }
    // YUYV costs no decoding; MJPEG is what many cameras give at larger sizes.
    bool yuyv = false, mjpeg = false;
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // The driver lists one format per index and fails past the last one, which ends the loop.
    for (description.index = 0; xioctl(m_fd, VIDIOC_ENUM_FMT, &description) == 0; ++description.index) {
        yuyv = yuyv || description.pixelformat == V4L2_PIX_FMT_YUYV;
        mjpeg = mjpeg || description.pixelformat == V4L2_PIX_FMT_MJPEG;
    }
    if (!yuyv && !mjpeg) {
        fail(error, NoUsableFormat, "The camera " + m_path + " gives neither YUYV nor MJPEG frames.");
        return false;
    }
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = static_cast<uint32_t>(width);
    format.fmt.pix.height = static_cast<uint32_t>(height);
    format.fmt.pix.pixelformat = yuyv ? V4L2_PIX_FMT_YUYV : V4L2_PIX_FMT_MJPEG;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    if (xioctl(m_fd, VIDIOC_S_FMT, &format) != 0) {
        fail(error, NoUsableFormat, "The camera " + m_path + " refused its picture format: " + systemText() + ".");
        return false;
    }
    // The driver picks the size nearest the one asked; frames are scaled to the asked one later.
    const auto& pix = format.fmt.pix;
    // The driver may change any field, so its answer is checked, not the request. A YUYV row must
    // hold its pixels and at most as much again in padding: for width 640, from 1,280 to 2,560
    // bytes.
    bool usable = (pix.pixelformat == V4L2_PIX_FMT_YUYV || pix.pixelformat == V4L2_PIX_FMT_MJPEG) && pix.width > 0 &&
                  pix.height > 0 && pix.width <= kMaxSide && pix.height <= kMaxSide &&
                  (pix.pixelformat != V4L2_PIX_FMT_YUYV ||
                   (pix.width % 2 == 0 && pix.bytesperline >= pix.width * 2 && pix.bytesperline <= pix.width * 4));
    if (!usable) {
        fail(error, NoUsableFormat, "The camera " + m_path + " set a picture format it cannot be read in.");
        return false;
    }
    m_format = pix.pixelformat;
    m_width = static_cast<int>(pix.width);
    m_height = static_cast<int>(pix.height);
    m_bytesPerLine = static_cast<int>(pix.bytesperline);
    m_outWidth = width;
    m_outHeight = height;

    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    // The driver may grant more or fewer buffers than asked, so the loop below follows the count
    // it wrote back.
    if (xioctl(m_fd, VIDIOC_REQBUFS, &request) != 0 || request.count == 0) {
        fail(error, CannotStream, "The camera " + m_path + " gave no capture buffers.");
        return false;
    }
    m_streaming = true;  // from here on stop() undoes what was done
    for (uint32_t i = 0; i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        void* address = MAP_FAILED;
        if (xioctl(m_fd, VIDIOC_QUERYBUF, &buffer) == 0) {
            address = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buffer.m.offset);
        }
        if (address == MAP_FAILED || xioctl(m_fd, VIDIOC_QBUF, &buffer) != 0) {
            // This mapping is not in m_buffers yet, so stop() would not find it and it is unmapped
            // here.
            if (address != MAP_FAILED) {
                munmap(address, buffer.length);
            }
            stop();
            fail(error, CannotStream, "The camera " + m_path + "'s buffers cannot be mapped: " + systemText() + ".");
            return false;
        }
        // Mappings are added in index order, so a buffer's index is also its place in m_buffers.
        m_buffers.push_back({address, buffer.length});
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(m_fd, VIDIOC_STREAMON, &type) != 0) {
        // The text is taken before stop(), whose own calls can change errno.
        std::string reason = systemText();
        stop();
        fail(error, CannotStream, "The camera " + m_path + " cannot start streaming: " + reason + ".");
        return false;
    }
    return true;
}

std::optional<SampleBuffer> V4L2Camera::latestFrame(double time) {
    if (!m_streaming) {
        return std::nullopt;
    }
    // Take every filled buffer, keep the newest and give the others straight back.
    std::optional<v4l2_buffer> newest;
    for (;;) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (xioctl(m_fd, VIDIOC_DQBUF, &buffer) != 0) {
            break;  // EAGAIN: nothing more is ready
        }
        if (buffer.index >= m_buffers.size()) {
            continue;
        }
        if (newest) {
            // The older picture goes back unread, so the driver has room to fill and the caller
            // gets the latest picture, not a backlog.
            xioctl(m_fd, VIDIOC_QBUF, &*newest);
        }
        newest = buffer;
    }
    if (!newest) {
        return std::nullopt;
    }
    const Mapping& mapping = m_buffers[newest->index];
    std::optional<SampleBuffer> frame;
    // A buffer flagged with an error may hold damaged data: it gives no frame, but is still queued
    // again below.
    if (!(newest->flags & V4L2_BUF_FLAG_ERROR)) {
        // The byte count comes from the driver and is capped at the mapping's length, so convert()
        // does not read past it.
        frame = convert(static_cast<const uint8_t*>(mapping.address),
                        std::min<size_t>(newest->bytesused, mapping.length), time);
    }
    // Queued only after convert() has made its own copy, since the driver may overwrite the buffer
    // from here on.
    xioctl(m_fd, VIDIOC_QBUF, &*newest);
    return frame;
}

std::optional<SampleBuffer> V4L2Camera::convert(const uint8_t* bytes, size_t used, double time) const {
    std::optional<std::vector<uint8_t>> bgra;
    if (m_format == V4L2_PIX_FMT_YUYV) {
        size_t row = static_cast<size_t>(m_width) * 2;
        // The last row may come without its padding. For 640 x 480 with 1,344 bytes per line,
        // 1,344 x 479 + 1,280 = 645,056 bytes are enough.
        if (used < static_cast<size_t>(m_bytesPerLine) * (m_height - 1) + row) {
            return std::nullopt;  // a short frame
        }
        std::vector<uint8_t> packed;
        // yuyvToBGRA() takes only rows without padding, so padded ones are copied together first.
        // The vector is declared outside this block because bytes points into it until the
        // conversion is done.
        if (static_cast<size_t>(m_bytesPerLine) != row) {
            packed.resize(row * m_height);
            for (int y = 0; y < m_height; ++y) {
                std::memcpy(packed.data() + row * y, bytes + static_cast<size_t>(m_bytesPerLine) * y, row);
            }
            bytes = packed.data();
        }
        bgra = yuyvToBGRA(bytes, row * m_height, m_width, m_height, m_outWidth, m_outHeight);
    } else {
        bgra = mjpegToBGRA(Data(bytes, bytes + used), m_width, m_height, m_outWidth, m_outHeight);
    }
    if (!bgra) {
        return std::nullopt;
    }
    SampleBuffer frame;
    frame.width = m_outWidth;
    frame.height = m_outHeight;
    frame.bytesPerRow = m_outWidth * 4;
    frame.presentationTime = time;
    frame.bgra = std::move(*bgra);
    return frame;
}

void V4L2Camera::stop() {
    if (!m_streaming) {
        return;
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Streaming ends before the unmapping, so the driver has let go of all queued buffers by then.
    xioctl(m_fd, VIDIOC_STREAMOFF, &type);
    for (const auto& mapping : m_buffers) {
        munmap(mapping.address, mapping.length);
    }
    m_buffers.clear();
    v4l2_requestbuffers release{};
    release.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    release.memory = V4L2_MEMORY_MMAP;
    // The count is left at zero, which asks the driver to free its buffers. This follows the
    // unmapping, as a driver can refuse while they are still mapped.
    xioctl(m_fd, VIDIOC_REQBUFS, &release);
    m_streaming = false;
}

}  // namespace plat::media
