#pragma once
// One frame of the browser's JPEG screencast as it arrived (base64 text), decoded only when a
// picture of it is asked for: at full size for a picture of the page (kept once made), or at a
// smaller scaling for a layer that shows it smaller. Any thread: the text never changes.

#include "platform/core/Guarded.h"
#include "platform/graphics/Image.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace plat::web {

class ScreencastFrame {
public:
    using DecodeCount = std::atomic<long>;

    // `decodes`, when given, counts the frames decoded (shared by the frames of one view).
    ScreencastFrame(std::string base64Jpeg, double scale, std::shared_ptr<DecodeCount> decodes = nullptr);

    // The decoded frame at full size, at the scale given; null when the data is not a JPEG.
    std::shared_ptr<const plat::Image> image();
    // The frame decoded at the smallest of 1/1, 1/2, 1/4 and 1/8 that is at least width x height
    // pixels, its scale lowered to match (it still covers the same points); null when the data is
    // not a JPEG. A full-size result is kept for image().
    std::shared_ptr<const plat::Image> imageAtLeast(int width, int height);
    // The frame as it arrived: frames with the same text are the same picture.
    const std::string& base64Jpeg() const { return m_base64Jpeg; }

private:
    std::shared_ptr<const plat::Image> decode(int minWidth, int minHeight);

    const std::string m_base64Jpeg;
    const double m_scale;
    const std::shared_ptr<DecodeCount> m_decodes;
    plat::Guarded<std::optional<std::shared_ptr<const plat::Image>>> m_full;  // once decoded at full size
};

}  // namespace plat::web
