/*
 * Reads a sound file into one zero-filled C heap block and describes it in OpenAL terms. The file
 * extension picks the path: one copies stored PCM packets out of the container, the other runs the
 * platform decoder and sizes the block from the declared frame count. Both check layout and size
 * before allocating, and both finish in handOut, which writes the outputs and gives up ownership.
 * Since that is the last step, a failure earlier on leaves the caller's variables alone.
 */
#include "engine/audio/LDOpenALSupport.h"

#include "platform/media/AudioDecoder.h"

#include <AL/al.h>

extern "C" {
#include <libavformat/avformat.h>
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

// The FFmpeg call wants the address of the pointer so it can null it; here that is the deleter's
// own copy.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
// Blocks come from calloc and must go back through free, here and in the caller after release().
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
    // The explicit prefix keeps a colon in the path from being taken for a protocol name, and the
    // whitelist stops a file from making FFmpeg open other protocols.
    const std::string path = "file:" + fileURL.path();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* context = nullptr;
    const int opened = avformat_open_input(&context, path.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    // On failure avformat_open_input has already freed the context, so there is nothing to close.
    if (opened < 0) {
        return nullptr;
    }
    return FormatPtr(context);
}

// Any bit depth other than 16 is taken as 8, so callers must have ruled out the rest.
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
    // The codec id fixes both width and byte order. Other encodings, such as 24-bit or float, give
    // 0 and are refused below.
    const int bits = params->codec_id == AV_CODEC_ID_PCM_S16LE ? 16 : params->codec_id == AV_CODEC_ID_PCM_U8 ? 8 : 0;
    if (bits == 0 || channels < 1 || channels > 2 || params->sample_rate <= 0) {
        return nullptr;
    }
    // The bytes the file holds, which may be fewer than its header claims.
    std::vector<uint8_t> samples;
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    while (packet && av_read_frame(file.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            // Tested before the insert, so the buffer never passes 256 MiB and the later casts of
            // its size to 32 bits lose nothing.
            if (samples.size() + static_cast<size_t>(packet->size) > kMaxBlockBytes) {
                return nullptr;
            }
            samples.insert(samples.end(), packet->data, packet->data + packet->size);
        }
        av_packet_unref(packet.get());
    }
    // At least one byte is asked for, so a file without samples yields a valid block of size 0
    // rather than a null that would read as failure.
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
    if (!inFileURL.isFileURL()) {
        return nullptr;
    }
    // At the file's own rate and channel count, never more than the largest block holds.
    auto audio = plat::media::decodeAudioFile(inFileURL.path(), 0, 0, nullptr, kMaxBlockBytes / 4);
    if (!audio || audio->channels > 2 || audio->declaredFrames < 0) {
        return nullptr;
    }
    // The block is as long as the file says; what the decoder gave beyond that is dropped, what it
    // did not give stays silent.
    const uint64_t bytesPerFrame = 2ull * static_cast<uint64_t>(audio->channels);
    // Dividing the limit avoids overflow in the multiplication below. Stereo has 4 bytes per
    // frame, so up to 67108864 frames pass; mono has 2, so 134217728 do.
    if (static_cast<uint64_t>(audio->declaredFrames) > kMaxBlockBytes / bytesPerFrame) {
        return nullptr;
    }
    const uint64_t size = static_cast<uint64_t>(audio->declaredFrames) * bytesPerFrame;
    Block block(static_cast<uint8_t*>(std::calloc(std::max<uint64_t>(size, 1), 1)));
    if (!block) {
        return nullptr;
    }
    // If 1000 stereo frames are declared and 900 decoded, size is 4000, 3600 bytes are copied and
    // the last 400 remain zero.
    std::memcpy(block.get(), audio->samples.data(), std::min<uint64_t>(size, audio->samples.size() * sizeof(int16_t)));
    return handOut(std::move(block), static_cast<uint32_t>(size),
                   audio->channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, audio->rate, outDataSize, outDataFormat,
                   outSampleRate);
}
