/*
 * Turns an audio file into interleaved 16-bit samples by running ffmpeg's demuxer, decoder and
 * resampler in one pass. decodeAudioFile reads packets, its drain step takes the frames out of the
 * decoder, and Converter appends them, converted, to the result. At the end of the file the
 * decoder is emptied first and the resampler second, because the decoder's last frames still have
 * to go through the resampler. The ffmpeg objects sit in unique_ptrs, so an early return releases
 * them.
 */
#include "platform/media/AudioDecoder.h"

#include "platform/media/MediaLibraryLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <string>

namespace plat::media {

namespace {

// The ffmpeg free functions take the address of a pointer and null it. Here and in the deleters
// below that is the by-value parameter, which unique_ptr does not look at again.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct ResamplerCloser {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// Returns the empty optional so that a caller can fail in one return statement; a null error just
// drops the details.
std::optional<DecodedAudio> fail(Error* error, long code, const std::string& text) {
    if (error) {
        *error = Error{kAudioDecoderErrorDomain, code, text, {}};
    }
    return std::nullopt;
}

// Converts each decoded frame to the output format, the resampler made from the first frame.
class Converter {
public:
    // Keeps a reference to the output, whose rate and channels must be set before the first add
    // because open reads them.
    Converter(DecodedAudio& out) : m_out(out) {}

    bool add(const AVFrame* frame) {
        if (!m_resampler && !open(frame)) {
            return false;
        }
        return convert(frame->extended_data, frame->nb_samples);
    }
    // Without a resampler no frame ever came, so there is no tail to fetch and an empty result
    // counts as success.
    bool flush() { return !m_resampler || convert(nullptr, 0); }

private:
    bool open(const AVFrame* frame) {
        AVChannelLayout in{}, out{};
        // A frame may give only a channel count, or a layout that fails the check. The default
        // layout for that count stands in, and mono when the count is missing too.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&frame->ch_layout) == 0) {
            av_channel_layout_default(&in, frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels : 1);
        } else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0) {
            return false;
        }
        av_channel_layout_default(&out, m_out.channels);
        SwrContext* resampler = nullptr;
        int made = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, m_out.rate, &in,
                                       static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        // Ownership is taken before the result is checked, so a resampler that fails to initialise
        // is still freed.
        m_resampler.reset(resampler);
        return made >= 0 && swr_init(resampler) >= 0;
    }

    // Grows the output to the most the resampler could return, then trims it to what came. With
    // 2000 stereo samples held and room for 600 frames it grows to 3200; if 512 frames arrive it
    // ends at 3024. Null data with a count of 0 fetches the samples the resampler still holds
    // back.
    bool convert(const uint8_t* const* data, int count) {
        int room = swr_get_out_samples(m_resampler.get(), count);
        if (room < 0) {
            return false;
        }
        size_t at = m_out.samples.size();
        m_out.samples.resize(at + static_cast<size_t>(room) * m_out.channels);
        // Taken after the resize, which may move the samples.
        uint8_t* target = reinterpret_cast<uint8_t*>(m_out.samples.data() + at);
        int got = swr_convert(m_resampler.get(), &target, room, const_cast<const uint8_t**>(data), count);
        if (got < 0) {
            m_out.samples.resize(at);
            return false;
        }
        m_out.samples.resize(at + static_cast<size_t>(got) * m_out.channels);
        return true;
    }

    DecodedAudio& m_out;
    std::unique_ptr<SwrContext, ResamplerCloser> m_resampler;
};

// The length the file states for `stream`, in frames at `rate`; -1 when it states none.
int64_t declaredLength(const AVFormatContext* file, const AVStream* stream, int rate) {
    // The stream's own length is preferred to the container's. A duration of 220500 in units of
    // 1/44100 is 5 seconds, which at a rate of 48000 gives 240000 frames.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0) {
        return av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate});
    }
    if (file->duration != AV_NOPTS_VALUE && file->duration >= 0) {
        return av_rescale(file->duration, rate, AV_TIME_BASE);
    }
    return -1;
}

}  // namespace

std::optional<DecodedAudio> decodeAudioFile(const std::filesystem::path& file, int rate, int channels, Error* error,
                                            int64_t maxFrames) {
    if (rate < 0 || channels < 0 || channels > 8) {
        return fail(error, 2, "Unsupported output format");
    }
    AVDictionary* options = nullptr;
    // Restricts ffmpeg to local files, also for whatever the opened file itself refers to.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    // "file:" keeps a colon in the name from reading as a protocol.
    const std::string url = "file:" + file.string();
    routeMediaLibraryLog();
    int status = avformat_open_input(&opened, url.c_str(), nullptr, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike. On failure the context has already been freed by ffmpeg.
    av_dict_free(&options);
    if (status < 0) {
        return fail(error, 1, "The file \"" + file.filename().string() + "\" couldn't be opened.");
    }
    std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    const AVCodec* codec = nullptr;
    int index = avformat_find_stream_info(format.get(), nullptr) < 0
                    ? -1
                    : av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        return fail(error, 2, "The file \"" + file.filename().string() + "\" holds no audio that can be decoded.");
    }
    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), format->streams[index]->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return fail(error, 2, "The file \"" + file.filename().string() + "\" holds no audio that can be decoded.");
    }

    const AVStream* stream = format->streams[index];
    DecodedAudio out;
    // Zero means the file's own value, so the range has to be checked again once that is known.
    out.rate = rate > 0 ? rate : stream->codecpar->sample_rate;
    out.channels = channels > 0 ? channels : stream->codecpar->ch_layout.nb_channels;
    if (out.rate <= 0 || out.channels <= 0 || out.channels > 8) {
        return fail(error, 2, "The file \"" + file.filename().string() + "\" holds no audio that can be decoded.");
    }
    out.declaredFrames = declaredLength(format.get(), stream, out.rate);
    // Counts converted frames, so maxFrames is measured at the output rate and not the file's.
    auto full = [&] { return maxFrames > 0 && static_cast<int64_t>(out.frames()) >= maxFrames; };
    Converter converter(out);
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    bool ok = packet && frame;
    auto drain = [&] {
        while (ok) {
            int received = avcodec_receive_frame(decoder.get(), frame.get());
            // EAGAIN asks for another packet and EOF means the decoder is empty; neither is a
            // failure. Any other error clears ok, which ends the reading loop and fails the whole
            // file.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return;
            }
            ok = received >= 0 && converter.add(frame.get());
            av_frame_unref(frame.get());
        }
    };
    while (ok && !full() && av_read_frame(format.get(), packet.get()) >= 0) {
        // Packets of other streams, and those the decoder does not accept, are skipped.
        if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0) {
            drain();
        }
        av_packet_unref(packet.get());
    }
    if (ok && !full()) {
        // A null packet tells the decoder that the input has ended, so it hands out the frames it
        // was holding back.
        avcodec_send_packet(decoder.get(), nullptr);
        drain();
    }
    // Once the limit is reached the resampler's tail is not needed, so the flush is skipped.
    if (!ok || (!full() && !converter.flush())) {
        return fail(error, 2, "The file \"" + file.filename().string() + "\" holds no audio that can be decoded.");
    }
    // Whole frames are added at a time, so the limit can be overshot: with maxFrames 1000 and a
    // first frame that converts to 1152, the last 152 are cut here.
    if (full()) {
        out.samples.resize(static_cast<size_t>(maxFrames) * static_cast<size_t>(out.channels));
    }
    return out;
}

}  // namespace plat::media
