/*
 * Passes frames from the caller to a serial queue through a single slot, m_waiting, and the
 * pictures on to the main queue. Filling an empty slot queues one block, and emptying it lets the
 * next frame queue another.
 */
#include "platform/web/LiveFrameDecoder.h"

#include "platform/web/ScreencastFrame.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace plat::web {

bool LiveFrameDecoder::looksAlike(const plat::Image& a, const plat::Image& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.scale() != b.scale()) {
        return false;
    }
    const size_t count = size_t(a.width()) * size_t(a.height());
    const uint32_t* p = a.pixels();
    const uint32_t* q = b.pixels();
    // Identical pictures are settled by one comparison of memory; the loop below is for those that
    // differ somewhere.
    if (std::memcmp(p, q, count * sizeof(uint32_t)) == 0) {
        return true;
    }
    for (size_t i = 0; i < count; ++i) {
        if (p[i] == q[i]) {
            continue;
        }
        for (int shift = 0; shift < 32; shift += 8) {
            // Compared as signed numbers, since an unsigned difference would wrap. Levels 16 and
            // 20 still pass, 16 and 21 do not.
            if (std::abs(int((p[i] >> shift) & 0xFF) - int((q[i] >> shift) & 0xFF)) > kAlikeLevels) {
                return false;
            }
        }
    }
    return true;
}

std::shared_ptr<LiveFrameDecoder> LiveFrameDecoder::create() {
    return std::shared_ptr<LiveFrameDecoder>(new LiveFrameDecoder());
}

void LiveFrameDecoder::decode(std::shared_ptr<ScreencastFrame> frame, int width, int height,
                              std::shared_ptr<const plat::Image> shown, Decoded decoded) {
    // A job already waiting has its block queued, which takes this one instead.
    auto overtaken = m_waiting.exchange(Job{std::move(frame), width, height, std::move(decoded), std::move(shown)});
    if (overtaken) {
        return;
    }
    // A decoder released before the block runs decodes nothing, and its callback is not called.
    m_queue.async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->decodeWaitingJob();
        }
    });
}

void LiveFrameDecoder::decodeWaitingJob() {
    auto job = m_waiting.exchange(std::nullopt);
    if (!job) {
        return;
    }
    auto picture = job->frame->imageAtLeast(job->width, job->height);
    if (picture && job->shown && looksAlike(*picture, *job->shown)) {
        // Handing back the same object lets the receiver see by the pointer that nothing changed.
        picture = std::move(job->shown);
    }
    plat::DispatchQueue::main().async(
        [decoded = std::move(job->decoded), picture = std::move(picture)] { decoded(picture); });
}

}  // namespace plat::web
