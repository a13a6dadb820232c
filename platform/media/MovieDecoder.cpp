/*
 * Runs a demuxing and decoding loop on its own thread and hands the frames to a reader through a
 * short queue. decode() feeds packets to the codec, drain() wraps what comes out as pictures, and
 * push() blocks while the queue is full, using that time to convert pictures; finish() marks the
 * end on each way out. m_lock guards the queue and its flags, m_filled wakes waitForFrames() and
 * m_room wakes push(). The destructor asks the thread to quit and joins it.
 */
#include "platform/media/MovieDecoder.h"

#include "platform/media/MediaLibraryLog.h"
#include "platform/media/MoviePictureMemory.h"
#include "platform/media/MovieScaler.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
}

#include <algorithm>
#include <chrono>

namespace plat::media {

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

}  // namespace

MovieDecoder::MovieDecoder(std::string url, Source source, double startTime) {
    // The thread uses `this`, so it starts in the constructor's body, when the lock, queue and
    // flags already exist.
    m_thread = Thread(
        "movie-decoder", [this, url = std::move(url), source, startTime] { decode(url, source, startTime); },
        Thread::Counting::Uncounted);
}

MovieDecoder::~MovieDecoder() {
    {
        // Set under the lock so that push() cannot test m_quit, miss the notification below and
        // then sleep for good.
        std::lock_guard lock(m_lock);
        m_quit = true;
    }
    // The atomic twin is for ffmpeg's callback and the conversion check, which read it without the
    // lock; it also ends a blocked network read, so that join() returns.
    m_stopping = true;
    m_room.notify_all();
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
    bool wasFull = false;
    {
        std::lock_guard lock(m_lock);
        if (!m_frames.empty()) {
            wasFull = m_frames.size() >= kQueueLength;
            m_frames.pop_front();
        }
    }
    // Only a full queue holds the decoder back.
    if (wasFull) {
        // One wake is enough: only the decoder thread waits on m_room.
        m_room.notify_one();
    }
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
    // While this count is above zero ahead() is false, so the decoder goes on decoding rather than
    // starting a conversion.
    ++m_waiting;
    bool ready = m_filled.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [this] { return m_ended || m_frames.size() >= kQueueLength; });
    --m_waiting;
    // True may also mean that the movie ended with an empty queue, so a caller still has to check
    // front().
    return ready;
}

bool MovieDecoder::convertNext(std::unique_lock<std::mutex>& lock) {
    auto next = std::find_if(m_frames.begin(), m_frames.end(),
                             [](const MovieFrame& frame) { return !frame.image.converted(); });
    if (next == m_frames.end()) {
        return false;
    }
    // The iterator is no good once the lock is released, because popFront() may remove the frame,
    // so the thread works on its own copy.
    MoviePicture picture = next->image;
    lock.unlock();
    // A reader converting for itself holds the scaler; by the time it is free the reader may have
    // taken frames, and this thread then has decoding to do instead.
    picture.convertAhead([this](int row) {
        if (m_stopping.load()) {
            return false;
        }
        std::lock_guard relocked(m_lock);
        // Row 0 decides whether to start at all; after that the conversion carries on even if a
        // reader begins to wait.
        return row > 0 || ahead();
    });
    lock.lock();
    return true;
}

bool MovieDecoder::ahead() const {
    return m_waiting == 0 && (m_ended || m_frames.size() >= kQueueLength);
}

bool MovieDecoder::push(MovieFrame frame) {
    std::unique_lock lock(m_lock);
    while (!m_quit && m_frames.size() >= kQueueLength) {
        // After a conversion the loop tests the queue again, since the lock was let go. When
        // nothing is left to convert, convertNext() returns false with the lock held throughout,
        // so a popFront() cannot slip in before the wait.
        if (!ahead() || !convertNext(lock)) {
            m_room.wait(lock);
        }
    }
    if (m_quit) {
        return false;
    }
    m_frames.push_back(std::move(frame));
    // With a queue of three, the first and second frames wake nobody; the third does.
    const bool full = m_frames.size() >= kQueueLength;
    lock.unlock();
    if (full) {
        m_filled.notify_all();
    }
    return true;
}

void MovieDecoder::finish(bool failed) {
    std::unique_lock lock(m_lock);
    // Both flags change under one lock, so a reader that sees the end also sees whether it was a
    // failure.
    m_ended = true;
    m_failed = failed;
    lock.unlock();
    m_filled.notify_all();
    lock.lock();
    // Converts the frames still queued, until none is left, a reader waits or the decoder is told
    // to quit.
    while (!m_quit && ahead() && convertNext(lock)) {
    }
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
    // Set before the open call, since opening a stream can already block.
    opened->interrupt_callback.callback = [](void* decoder) -> int {
        return static_cast<MovieDecoder*>(decoder)->m_stopping.load() ? 1 : 0;
    };
    opened->interrupt_callback.opaque = this;
    routeMediaLibraryLog();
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
    // Outlives the codec context, which takes its pictures from it.
    MoviePictureMemory memory;
    std::unique_ptr<AVCodecContext, MovieCodecCloser> context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) {
        return finish(true);
    }
    memory.serve(context.get());
    // Frame threads, one a core this process may run on less the one its reader converts on:
    // more runnable threads than cores leave the frames that others wait for descheduled.
    context->thread_count = std::clamp(av_cpu_count() - 1, 1, kMaxFrameThreads);
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        return finish(true);
    }
    const double timeBase = av_q2d(stream->time_base);
    // Some streams do not start at zero. With a time base of 1/90000 and a start of 126000, a
    // stamp of 216000 is 2.4 - 1.4 = 1 second into the movie.
    const double origin = stream->start_time == AV_NOPTS_VALUE ? 0 : double(stream->start_time) * timeBase;
    AVRational rate = av_guess_frame_rate(input.get(), stream, nullptr);
    const double frameDuration = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25;
    if (startTime > 0) {
        // Lands on a keyframe at or before the time, as later frames need it to decode; drain()
        // drops the frames that come too early.
        av_seek_frame(input.get(), -1, int64_t(startTime * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
    }

    std::unique_ptr<AVPacket, MoviePacketCloser> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, MovieFrameCloser> frame(av_frame_alloc());
    auto scaler = std::make_shared<MovieScaler>();
    bool shown = false;
    // Queues every frame the codec has ready; false to stop decoding.
    auto drain = [&]() -> int {
        while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
            const int width = frame->width;
            const int height = frame->height;
            if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
                !MovieScaler::converts(frame->format)) {
                return -1;
            }
            int64_t stamp = frame->best_effort_timestamp;
            double time = stamp == AV_NOPTS_VALUE ? 0 : double(stamp) * timeBase - origin;
            // Half a frame of tolerance: at 25 frames a second and a start of 1.0, a frame at 0.96
            // is dropped and one at 0.99 is kept.
            if (time + frameDuration / 2 < startTime) {
                continue;
            }
            AVFrame* decoded = av_frame_alloc();
            if (!decoded) {
                return -1;
            }
            // Hands over the buffers without copying pixels and leaves `frame` blank for the next
            // receive.
            av_frame_move_ref(decoded, frame.get());
            MoviePicture picture(decoded, scaler);
            shown = true;
            if (!push({time, frameDuration, std::move(picture)})) {
                return 0;
            }
        }
        return 1;
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            // A packet the codec rejects is fatal only before the first frame is kept; later ones
            // are passed over, so slight damage does not end the movie.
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
    // The null packet makes the codec release the frames it still holds for reordering or in its
    // threads.
    avcodec_send_packet(context.get(), nullptr);
    int going = drain();
    // A movie that gave no frame counts as failed, even when the start time lay past its last
    // frame.
    finish(going < 0 || !shown);
}

}  // namespace plat::media
