/*
 * Pulls a multipart stream over a blocking socket and cuts it into frames. start() runs pull() on
 * a thread; pull() learns the boundary from the response header and hands the growing buffer to
 * takeParts(), which removes complete parts and leaves the rest for the next read. m_control puts
 * starts and stops in order, while m_lock guards only the frames, so they can be read during a
 * pull.
 */
#include "tests/support/peers/MjpegPull.h"

#include "tests/support/peers/BlockingHttp.h"
#include "tests/support/peers/HeaderField.h"

#include <unistd.h>

namespace support {

void MjpegPull::start(const std::string& url) {
    std::lock_guard control(m_control);
    // The old thread must be joined before the flag is cleared, or it could miss the stop and run
    // on beside the new one.
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_stop = false;
    m_thread = std::thread([this, url] { pull(url); });
}

void MjpegPull::stop() {
    std::lock_guard control(m_control);
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::vector<plat::Data> MjpegPull::frames() const {
    std::lock_guard lock(m_lock);
    return m_frames;
}

size_t MjpegPull::frameCount() const {
    std::lock_guard lock(m_lock);
    return m_frameCount;
}

void MjpegPull::setKeepFrames(bool keep) {
    std::lock_guard lock(m_lock);
    m_keepFrames = keep;
}

// Reads the multipart stream and keeps every part that has a body.
void MjpegPull::pull(const std::string& url) {
    auto target = blocking::targetOf(url);
    int fd = target ? blocking::connectTo(target->host, target->port, m_fromAddress) : -1;
    if (fd < 0) {
        return;
    }
    m_pulling = true;
    blocking::sendAll(fd, "GET " + target->path + " HTTP/1.1\r\nHost: " + target->host + "\r\n\r\n");
    std::string buffer;
    std::string boundary;
    // The flag is looked at between reads, so stop() waits for the read under way to return.
    while (!m_stop && blocking::readSome(fd, buffer)) {
        if (boundary.empty()) {
            auto end = buffer.find("\r\n\r\n");
            if (end == std::string::npos) {
                continue;
            }
            // The two extra characters keep the last field's line ending.
            auto type = headerField(buffer.substr(0, end + 2), "Content-Type").value_or("");
            auto at = type.find("boundary=");
            // "boundary=frame" gives "--frame", the delimiter as it stands in the stream; without
            // the parameter it is "---".
            boundary = "--" + (at == std::string::npos ? std::string("-") : type.substr(at + 9));
            buffer.erase(0, end + 4);
        }
        takeParts(buffer, boundary);
    }
    m_pulling = false;
    ::close(fd);
}

// Returns when the next part is incomplete, leaving its bytes in the buffer.
void MjpegPull::takeParts(std::string& buffer, const std::string& boundary) {
    while (true) {
        auto at = buffer.find(boundary);
        auto headEnd = at == std::string::npos ? at : buffer.find("\r\n\r\n", at);
        if (headEnd == std::string::npos) {
            return;
        }
        auto head = buffer.substr(at + boundary.size(), headEnd + 2 - at - boundary.size());
        auto length = headerField(head, "Content-Length");
        // Without a length the body's end is unknown, so only the header is dropped and the search
        // goes on to the next boundary.
        if (!length) {
            buffer.erase(0, headEnd + 4);
            continue;
        }
        size_t size = std::stoul(*length);
        // With headEnd at 40 and a size of 100, the part needs 144 bytes: the header, 4 for the
        // blank line, and the body.
        if (buffer.size() < headEnd + 4 + size) {
            return;
        }
        plat::Data frame(buffer.begin() + long(headEnd + 4), buffer.begin() + long(headEnd + 4 + size));
        buffer.erase(0, headEnd + 4 + size);
        std::lock_guard lock(m_lock);
        ++m_frameCount;
        if (m_keepFrames) {
            m_frames.push_back(std::move(frame));
        }
    }
}

}  // namespace support
