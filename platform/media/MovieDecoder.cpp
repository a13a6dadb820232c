#include "platform/media/MovieDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <bit>
#include <chrono>
#include <vector>

namespace plat::media {

// Frames convert into an image's words as BGRA bytes.
static_assert(std::endian::native == std::endian::little);

namespace {

struct MovieInputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct MovieCodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct MoviePacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct MovieFrameCloser {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct MovieScalerCloser {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

}  // namespace

MovieDecoder::MovieDecoder(std::string url, Source source, double startTime) {
    m_thread = Thread(
        "movie-decoder", [this, url = std::move(url), source, startTime] { decode(url, source, startTime); },
        Thread::Counting::Uncounted);
}

MovieDecoder::~MovieDecoder() {
    {
        std::lock_guard lock(m_lock);
        m_quit = true;
    }
    m_stopping = true;
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::optional<MovieFrame> MovieDecoder::front() const {
    std::lock_guard lock(m_lock);
    if (m_frames.empty()) {
        return std::nullopt;
    }
    return m_frames.front();
}

void MovieDecoder::popFront() {
    {
        std::lock_guard lock(m_lock);
        if (!m_frames.empty()) {
            m_frames.pop_front();
        }
    }
    m_changed.notify_all();
}

bool MovieDecoder::ended() const {
    std::lock_guard lock(m_lock);
    return m_ended;
}

bool MovieDecoder::failed() const {
    std::lock_guard lock(m_lock);
    return m_failed;
}

bool MovieDecoder::waitForFrames(double seconds) const {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::duration<double>(seconds),
                              [this] { return m_ended || m_frames.size() >= kQueueLength; });
}

bool MovieDecoder::push(MovieFrame frame) {
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_quit || m_frames.size() < kQueueLength; });
    if (m_quit) {
        return false;
    }
    m_frames.push_back(std::move(frame));
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void MovieDecoder::finish(bool failed) {
    {
        std::lock_guard lock(m_lock);
        m_ended = true;
        m_failed = failed;
    }
    m_changed.notify_all();
}

void MovieDecoder::decode(const std::string& url, Source source, double startTime) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", source == Source::File ? "file" : "http,https,tcp,tls", 0);
    // A stream may block in its socket: ffmpeg asks this whether to give up.
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened) {
        av_dict_free(&options);
        return finish(true);
    }
    opened->interrupt_callback.callback = [](void* decoder) -> int {
        return static_cast<MovieDecoder*>(decoder)->m_stopping.load() ? 1 : 0;
    };
    opened->interrupt_callback.opaque = this;
    int status = avformat_open_input(&opened, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0) {
        return finish(true);
    }
    std::unique_ptr<AVFormatContext, MovieInputCloser> input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return finish(true);
    }
    const AVCodec* codec = nullptr;
    int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        return finish(true);
    }
    AVStream* stream = input->streams[index];
    std::unique_ptr<AVCodecContext, MovieCodecCloser> context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) {
        return finish(true);
    }
    // Frame threads, as many as the cores this process may run on.
    context->thread_count = 0;
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        return finish(true);
    }
    const double timeBase = av_q2d(stream->time_base);
    const double origin = stream->start_time == AV_NOPTS_VALUE ? 0 : double(stream->start_time) * timeBase;
    AVRational rate = av_guess_frame_rate(input.get(), stream, nullptr);
    const double frameDuration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25;
    if (startTime > 0) {
        av_seek_frame(input.get(), -1, int64_t(startTime * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
    }

    std::unique_ptr<AVPacket, MoviePacketCloser> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, MovieFrameCloser> frame(av_frame_alloc());
    std::unique_ptr<SwsContext, MovieScalerCloser> scaler;
    std::vector<uint8_t> pixels;
    bool shown = false;
    // Converts and queues every frame the codec has ready; false to stop decoding.
    auto drain = [&]() -> int {
        while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
            const int width = frame->width;
            const int height = frame->height;
            if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
                return -1;
            }
            int64_t stamp = frame->best_effort_timestamp;
            double time = stamp == AV_NOPTS_VALUE ? 0 : double(stamp) * timeBase - origin;
            if (time + frameDuration / 2 < startTime) {
                continue;
            }
            scaler.reset(sws_getCachedContext(scaler.release(), width, height, AVPixelFormat(frame->format), width,
                                              height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
            if (!scaler) {
                return -1;
            }
            // Opaque frames convert straight into the image: their pixels are premultiplied already.
            const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
            const bool translucent = described && (described->flags & AV_PIX_FMT_FLAG_ALPHA);
            Image converted = translucent ? Image() : Image::uninitialized(width, height);
            if (translucent) {
                pixels.resize(size_t(width) * size_t(height) * 4);
            }
            uint8_t* planes[4] = {translucent ? pixels.data() : reinterpret_cast<uint8_t*>(converted.mutablePixels()),
                                  nullptr, nullptr, nullptr};
            int strides[4] = {width * 4, 0, 0, 0};
            sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, planes, strides);
            if (translucent) {
                converted = Image::fromPixels(width, height, pixels.data(), size_t(width) * 4, Image::PixelFormat::BGRA,
                                              Image::AlphaMode::Straight);
            }
            auto image = std::make_shared<const Image>(std::move(converted));
            shown = true;
            if (!push({time, frameDuration, std::move(image)})) {
                return 0;
            }
        }
        return 1;
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            if (avcodec_send_packet(context.get(), packet.get()) < 0 && !shown) {
                av_packet_unref(packet.get());
                return finish(true);
            }
            int going = drain();
            if (going <= 0) {
                av_packet_unref(packet.get());
                return finish(going < 0);
            }
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(context.get(), nullptr);
    int going = drain();
    finish(going < 0 || !shown);
}

}  // namespace plat::media
