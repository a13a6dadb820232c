#include "engine/audio/LDOpenALSupport.h"

#include <AL/al.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <strings.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Largest block of PCM either reader hands out; sizes stay well inside the engine's signed 32 bits.
constexpr uint64_t kMaxBlockBytes = 256ull << 20;

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ResamplerCloser {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameCloser {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct BlockFree {
    void operator()(void* block) const { std::free(block); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using Block = std::unique_ptr<uint8_t, BlockFree>;

// Opens the file by its content, reading local files only.
FormatPtr openFile(const plat::URL& fileURL) {
    if (!fileURL.isFileURL()) {
        return nullptr;
    }
    const std::string path = "file:" + fileURL.path();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* context = nullptr;
    const int opened = avformat_open_input(&context, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        return nullptr;
    }
    return FormatPtr(context);
}

int32_t formatFor(int channels, int bits) {
    if (bits == 16) {
        return channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    }
    return channels > 1 ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
}

void* handOut(Block block, uint32_t size, int32_t format, int32_t rate, uint32_t* outDataSize, int32_t* outDataFormat,
              int32_t* outSampleRate) {
    *outDataSize = size;
    *outDataFormat = format;
    *outSampleRate = rate;
    return block.release();
}

// Writes the decoder's frames as packed 16-bit samples into a fixed block; what does not fit is
// dropped, what is never written stays silent.
class PcmWriter {
public:
    PcmWriter(uint8_t* block, int64_t frames, int channels, int rate)
        : m_out(block), m_remaining(frames), m_channels(channels), m_rate(rate) {}

    bool full() const { return m_remaining <= 0; }

    bool write(const AVFrame* frame) {
        if (!m_resampler && !open(frame)) {
            return false;
        }
        return convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    }

    bool flush() { return !m_resampler || convert(nullptr, 0); }

private:
    bool open(const AVFrame* frame) {
        AVChannelLayout in{};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&frame->ch_layout) == 0) {
            av_channel_layout_default(&in,
                                      frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels : m_channels);
        } else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0) {
            return false;
        }
        AVChannelLayout out{};
        av_channel_layout_default(&out, m_channels);
        SwrContext* resampler = nullptr;
        const int made =
            swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, m_rate, &in,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        m_resampler.reset(resampler);
        return made >= 0 && swr_init(resampler) >= 0;
    }

    bool convert(const uint8_t** input, int samples) {
        if (full()) {
            return true;
        }
        const int room = static_cast<int>(std::min<int64_t>(m_remaining, 1 << 30));
        uint8_t* out = m_out;
        const int converted = swr_convert(m_resampler.get(), &out, room, input, samples);
        if (converted < 0) {
            return false;
        }
        m_out += static_cast<size_t>(converted) * 2 * m_channels;
        m_remaining -= converted;
        return true;
    }

    uint8_t* m_out;
    int64_t m_remaining;
    int m_channels;
    int m_rate;
    std::unique_ptr<SwrContext, ResamplerCloser> m_resampler;
};

bool receiveAll(AVCodecContext* decoder, AVFrame* frame, PcmWriter& writer) {
    for (;;) {
        const int received = avcodec_receive_frame(decoder, frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return true;
        }
        if (received < 0) {
            return false;
        }
        const bool written = writer.write(frame);
        av_frame_unref(frame);
        if (!written) {
            return false;
        }
    }
}

int64_t lengthInFrames(const AVFormatContext* file, const AVStream* stream, int rate) {
    if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0) {
        return av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate});
    }
    if (file->duration != AV_NOPTS_VALUE && file->duration >= 0) {
        return av_rescale(file->duration, rate, AV_TIME_BASE);
    }
    return -1;
}

}  // namespace

void* LDGetOpenALAudioData(const plat::URL& inFileURL, uint32_t* outDataSize, int32_t* outDataFormat,
                           int32_t* outSampleRate) {
    const std::string extension = inFileURL.pathExtension();
    if (extension.empty() || strcasecmp(extension.c_str(), "wav") == 0) {
        return CDloadWaveAudioData(inFileURL, outDataSize, outDataFormat, outSampleRate);
    }
    return CDloadCafAudioData(inFileURL, outDataSize, outDataFormat, outSampleRate);
}

void* CDloadWaveAudioData(const plat::URL& inFileURL, uint32_t* outDataSize, int32_t* outDataFormat,
                          int32_t* outSampleRate) {
    FormatPtr file = openFile(inFileURL);
    if (!file) {
        return nullptr;
    }
    const int index = av_find_best_stream(file.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        return nullptr;
    }
    const AVCodecParameters* params = file->streams[index]->codecpar;
    const int channels = params->ch_layout.nb_channels;
    const int bits = params->codec_id == AV_CODEC_ID_PCM_S16LE ? 16 : params->codec_id == AV_CODEC_ID_PCM_U8 ? 8 : 0;
    if (bits == 0 || channels < 1 || channels > 2 || params->sample_rate <= 0) {
        return nullptr;
    }
    // The bytes the file holds, which may be fewer than its header claims.
    std::vector<uint8_t> samples;
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    while (packet && av_read_frame(file.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            if (samples.size() + static_cast<size_t>(packet->size) > kMaxBlockBytes) {
                return nullptr;
            }
            samples.insert(samples.end(), packet->data, packet->data + packet->size);
        }
        av_packet_unref(packet.get());
    }
    Block block(static_cast<uint8_t*>(std::calloc(std::max<size_t>(samples.size(), 1), 1)));
    if (!block) {
        return nullptr;
    }
    std::copy(samples.begin(), samples.end(), block.get());
    return handOut(std::move(block), static_cast<uint32_t>(samples.size()), formatFor(channels, bits),
                   params->sample_rate, outDataSize, outDataFormat, outSampleRate);
}

void* CDloadCafAudioData(const plat::URL& inFileURL, uint32_t* outDataSize, int32_t* outDataFormat,
                         int32_t* outSampleRate) {
    FormatPtr file = openFile(inFileURL);
    if (!file || avformat_find_stream_info(file.get(), nullptr) < 0) {
        return nullptr;
    }
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(file.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec) {
        return nullptr;
    }
    const AVStream* stream = file->streams[index];
    const int channels = stream->codecpar->ch_layout.nb_channels;
    const int rate = stream->codecpar->sample_rate;
    if (channels < 1 || channels > 2 || rate <= 0) {
        return nullptr;
    }
    const int64_t frames = lengthInFrames(file.get(), stream, rate);
    const uint64_t bytesPerFrame = 2ull * static_cast<uint64_t>(channels);
    if (frames < 0 || static_cast<uint64_t>(frames) > kMaxBlockBytes / bytesPerFrame) {
        return nullptr;
    }
    const uint64_t size = static_cast<uint64_t>(frames) * bytesPerFrame;

    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return nullptr;
    }
    Block block(static_cast<uint8_t*>(std::calloc(std::max<uint64_t>(size, 1), 1)));
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    if (!block || !packet || !frame) {
        return nullptr;
    }
    PcmWriter writer(block.get(), frames, channels, rate);
    bool ended = false;
    while (!writer.full() && !ended) {
        const int read = av_read_frame(file.get(), packet.get());
        if (read == AVERROR_EOF) {
            ended = true;
            avcodec_send_packet(decoder.get(), nullptr);
        } else if (read < 0) {
            return nullptr;
        } else if (packet->stream_index == index) {
            int sent = avcodec_send_packet(decoder.get(), packet.get());
            if (sent == AVERROR(EAGAIN)) {
                sent = receiveAll(decoder.get(), frame.get(), writer) ? avcodec_send_packet(decoder.get(), packet.get())
                                                                      : -1;
            }
            av_packet_unref(packet.get());
            if (sent < 0) {
                return nullptr;
            }
        } else {
            av_packet_unref(packet.get());
            continue;
        }
        if (!receiveAll(decoder.get(), frame.get(), writer)) {
            return nullptr;
        }
    }
    if (!writer.flush()) {
        return nullptr;
    }
    return handOut(std::move(block), static_cast<uint32_t>(size), channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                   rate, outDataSize, outDataFormat, outSampleRate);
}
