#include "platform/web/LiveFrameDecoder.h"

#include "platform/web/ScreencastFrame.h"

#include <utility>

namespace plat::web {

std::shared_ptr<LiveFrameDecoder> LiveFrameDecoder::create() {
    return std::shared_ptr<LiveFrameDecoder>(new LiveFrameDecoder());
}

void LiveFrameDecoder::decode(std::shared_ptr<ScreencastFrame> frame, int width, int height, Decoded decoded) {
    // A job already waiting has its block queued, which takes this one instead.
    auto overtaken = m_waiting.exchange(Job{std::move(frame), width, height, std::move(decoded)});
    if (overtaken) {
        return;
    }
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
    plat::DispatchQueue::main().async(
        [decoded = std::move(job->decoded), picture = std::move(picture)] { decoded(picture); });
}

}  // namespace plat::web
