#pragma once
// Decodes screencast frames for a live layer on a serial queue of its own, the newest first: a
// frame that a newer one overtakes before its decode starts is dropped, never decoded. Each
// decoded picture goes to the main queue; one that looks like the picture shown (the browser
// sends the same page again, its pixels a level or two apart) goes as that picture itself, so
// that nothing is drawn again for it. Called on the main thread.

#include "platform/core/DispatchQueue.h"
#include "platform/core/Guarded.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>

namespace plat::web {

class ScreencastFrame;

class LiveFrameDecoder : public std::enable_shared_from_this<LiveFrameDecoder> {
public:
    // Runs on the main queue with the picture (null when the frame was no JPEG).
    using Decoded = std::function<void(std::shared_ptr<const plat::Image> picture)>;

    static std::shared_ptr<LiveFrameDecoder> create();

    // Every colour of every pixel of two pictures that look alike is at most this far apart.
    static constexpr int kAlikeLevels = 4;
    // The same size and scale, and every colour of every pixel at most kAlikeLevels apart.
    static bool looksAlike(const plat::Image& a, const plat::Image& b);

    // Decodes the frame at the smallest scaling of at least width x height pixels (0 x 0: full
    // size), unless a later frame overtakes it first; then `decoded` runs with it, or with `shown`
    // (the picture shown now, if any) when the two look alike.
    void decode(std::shared_ptr<ScreencastFrame> frame, int width, int height, std::shared_ptr<const plat::Image> shown,
                Decoded decoded);

    // Where the decoding runs.
    const plat::DispatchQueue& queue() const { return m_queue; }

private:
    struct Job {
        std::shared_ptr<ScreencastFrame> frame;
        int width = 0;
        int height = 0;
        Decoded decoded;
        std::shared_ptr<const plat::Image> shown;
    };

    LiveFrameDecoder() = default;
    void decodeWaitingJob();

    plat::DispatchQueue m_queue = plat::DispatchQueue::serial("plat.web.frames");
    plat::Guarded<std::optional<Job>> m_waiting;  // the newest frame not yet started
};

}  // namespace plat::web
