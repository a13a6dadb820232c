#pragma once
// Converts a movie's decoded pictures to premultiplied BGRA images through one cached swscale
// context, from any thread, one picture at a time.

#include "platform/graphics/Image.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace plat::media {

class MovieScaler {
public:
    MovieScaler() = default;
    ~MovieScaler();
    MovieScaler(const MovieScaler&) = delete;
    MovieScaler& operator=(const MovieScaler&) = delete;

    // True when pictures of this pixel format (an AVPixelFormat) convert.
    static bool converts(int format);
    // The picture as an image; an empty one when swscale fails, nothing when `going`, asked with the
    // first row of each band of rows before converting it, turns false. Its first ask (row 0) comes
    // once the scaler is this caller's.
    std::optional<Image> convert(const AVFrame& picture, const std::function<bool(int row)>& going);

private:
    std::mutex m_lock;
    SwsContext* m_context = nullptr;
    std::vector<uint8_t> m_pixels;  // straight BGRA of a translucent picture
};

}  // namespace plat::media
