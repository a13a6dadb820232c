/*
 * Turns one camera frame, packed YUYV or a JPEG, into BGRA rows without padding. Both entry points
 * check their input, describe the picture as planes and strides, and end in toBGRA(), which
 * converts and scales in one pass. Each call makes and frees its own ffmpeg objects, so nothing is
 * kept between calls.
 */
#include "platform/media/PixelConversion.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace plat::media {

namespace {

// At this limit a BGRA row takes 32,768 bytes and a whole picture 268,435,456, so strides and
// sizes still fit in an int.
constexpr int kMaxSide = 8192;

struct ScalerCloser {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
// The free function wants the pointer's address so that it can null it; here it nulls only the
// parameter's copy.
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

bool sizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

// Converts planes of `format` to BGRA of outWidth x outHeight (0: the same size) with ffmpeg's converter.
std::optional<std::vector<uint8_t>> toBGRA(AVPixelFormat format, const uint8_t* const planes[], const int strides[],
                                           int width, int height, int outWidth, int outHeight) {
    // Only two zeros mean the same size: 640 x 0 goes on to sizeAllowed() and is refused.
    if (outWidth == 0 && outHeight == 0) {
        outWidth = width;
        outHeight = height;
    }
    if (!sizeAllowed(outWidth, outHeight)) {
        return std::nullopt;
    }
    std::unique_ptr<SwsContext, ScalerCloser> scaler(sws_getContext(
        width, height, format, outWidth, outHeight, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler) {
        return std::nullopt;
    }
    std::vector<uint8_t> bgra(static_cast<size_t>(outWidth) * outHeight * 4);
    uint8_t* out[] = {bgra.data()};
    int outStride[] = {outWidth * 4};
    // sws_scale() returns the number of rows written, so a smaller count or a negative error both
    // fail here.
    if (sws_scale(scaler.get(), planes, strides, 0, height, out, outStride) != outHeight) {
        return std::nullopt;
    }
    return bgra;
}

}  // namespace

std::optional<std::vector<uint8_t>> yuyvToBGRA(const uint8_t* yuyv, size_t size, int width, int height, int outWidth,
                                               int outHeight) {
    // Two neighbouring pixels share one U and one V in four bytes, hence the even width. The rows
    // must have no padding: 640 x 480 needs exactly 614,400 bytes.
    if (!sizeAllowed(width, height) || width % 2 != 0 || size != static_cast<size_t>(width) * height * 2) {
        return std::nullopt;
    }
    const uint8_t* planes[] = {yuyv};
    int strides[] = {width * 2};
    return toBGRA(AV_PIX_FMT_YUYV422, planes, strides, width, height, outWidth, outHeight);
}

std::optional<std::vector<uint8_t>> mjpegToBGRA(const Data& jpeg, int width, int height, int outWidth, int outHeight) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    if (!codec || !sizeAllowed(width, height) || jpeg.empty()) {
        return std::nullopt;
    }
    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    if (!decoder || !packet || !frame || avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return std::nullopt;
    }
    // The decoder reads a little past the end: give it a padded copy.
    std::vector<uint8_t> padded(jpeg.begin(), jpeg.end());
    // The padding is zeroed and left out of packet->size, so it is never taken for picture data.
    padded.resize(jpeg.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    packet->data = padded.data();
    packet->size = static_cast<int>(jpeg.size());
    if (avcodec_send_packet(decoder.get(), packet.get()) < 0 || avcodec_receive_frame(decoder.get(), frame.get()) < 0 ||
        frame->width != width || frame->height != height) {
        return std::nullopt;
    }
    // The pixel format comes from the decoded frame, because JPEGs differ in how they subsample
    // colour.
    return toBGRA(static_cast<AVPixelFormat>(frame->format), frame->data, frame->linesize, width, height, outWidth,
                  outHeight);
}

}  // namespace plat::media
