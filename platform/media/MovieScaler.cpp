#include "platform/media/MovieScaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <bit>

namespace plat::media {

// Pictures convert into an image's words as BGRA bytes.
static_assert(std::endian::native == std::endian::little);

namespace {
// Rows converted between two looks at whether to go on: a multiple of every chroma subsampling.
constexpr int kBandRows = 64;
}  // namespace

MovieScaler::~MovieScaler() {
    sws_freeContext(m_context);
}

bool MovieScaler::converts(int format) {
    return sws_isSupportedInput(AVPixelFormat(format)) > 0;
}

std::optional<Image> MovieScaler::convert(const AVFrame& picture, const std::function<bool(int row)>& going) {
    std::lock_guard lock(m_lock);
    const int width = picture.width;
    const int height = picture.height;
    const auto format = AVPixelFormat(picture.format);
    // A conversion given up at once does not set up the context.
    if (!going(0)) {
        return std::nullopt;
    }
    m_context = sws_getCachedContext(m_context, width, height, format, width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                     nullptr, nullptr, nullptr);
    const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(format);
    if (!m_context || !described) {
        return Image();
    }
    // Opaque pictures convert straight into the image: their pixels are premultiplied already.
    const bool translucent = described->flags & AV_PIX_FMT_FLAG_ALPHA;
    Image converted = translucent ? Image() : Image::uninitialized(width, height);
    if (translucent) {
        m_pixels.resize(size_t(width) * size_t(height) * 4);
    }
    uint8_t* planes[4] = {translucent ? m_pixels.data() : reinterpret_cast<uint8_t*>(converted.mutablePixels()),
                          nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    // A palette is no plane of rows: such pictures convert in one band.
    const int band = described->flags & AV_PIX_FMT_FLAG_PAL ? height : kBandRows;
    for (int top = 0; top < height; top += band) {
        if (top > 0 && !going(top)) {
            return std::nullopt;
        }
        const uint8_t* rows[4] = {};
        for (int plane = 0; plane < 4 && picture.data[plane]; ++plane) {
            const int row = plane == 1 || plane == 2 ? top >> described->log2_chroma_h : top;
            rows[plane] = picture.data[plane] + ptrdiff_t(row) * picture.linesize[plane];
        }
        sws_scale(m_context, rows, picture.linesize, top, std::min(band, height - top), planes, strides);
    }
    if (translucent) {
        converted = Image::fromPixels(width, height, m_pixels.data(), size_t(width) * 4, Image::PixelFormat::BGRA,
                                      Image::AlphaMode::Straight);
    }
    return converted;
}

}  // namespace plat::media
