#include "platform/media/MoviePicture.h"

#include "platform/media/MovieScaler.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <atomic>
#include <mutex>

namespace plat::media {

struct MoviePicture::State {
    State(AVFrame* decoded, std::shared_ptr<MovieScaler> scaler) : decoded(decoded), scaler(std::move(scaler)) {}
    ~State() { av_frame_free(&decoded); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Converts under `lock` unless `going` stops it; true once the image is there.
    bool convert(const std::function<bool(int row)>& going) {
        if (done) {
            return true;
        }
        std::optional<Image> converted = scaler->convert(*decoded, going);
        if (!converted) {
            return false;
        }
        image = std::make_shared<const Image>(std::move(*converted));
        av_frame_free(&decoded);
        scaler.reset();
        done = true;
        return true;
    }

    std::mutex lock;
    AVFrame* decoded;
    std::shared_ptr<MovieScaler> scaler;
    std::shared_ptr<const Image> image;
    std::atomic<bool> done = false;
};

MoviePicture::MoviePicture(AVFrame* decoded, std::shared_ptr<MovieScaler> scaler)
    : m_state(std::make_shared<State>(decoded, std::move(scaler))) {}

std::shared_ptr<const Image> MoviePicture::get() const {
    if (!m_state) {
        static const auto empty = std::make_shared<const Image>();
        return empty;
    }
    std::lock_guard lock(m_state->lock);
    m_state->convert([](int) { return true; });
    return m_state->image;
}

bool MoviePicture::converted() const {
    return !m_state || m_state->done;
}

void MoviePicture::convertAhead(const std::function<bool(int row)>& going) const {
    if (!m_state) {
        return;
    }
    std::lock_guard lock(m_state->lock);
    // Once every other copy is gone no one can ask for the image any more; the count only falls
    // then, so reading 1 is never early.
    m_state->convert([this, &going](int row) { return m_state.use_count() > 1 && going(row); });
}

}  // namespace plat::media
