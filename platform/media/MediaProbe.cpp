/*
 * Answers by opening the file, reading its stream details and looking for a usable video stream,
 * then an audio one; any failure on the way means false.
 */
#include "platform/media/MediaProbe.h"

#include "platform/media/MediaLibraryLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>

namespace plat::media {

namespace {

struct ProbeInputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

bool hasDecodableStream(AVFormatContext& input, AVMediaType type) {
    const AVCodec* codec = nullptr;
    // A stream whose codec has no decoder does not count as found.
    return av_find_best_stream(&input, type, -1, -1, &codec, 0) >= 0 && codec;
}

}  // namespace

bool isPlayableMediaFile(const std::filesystem::path& file) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    routeMediaLibraryLog();
    const int status = avformat_open_input(&opened, file.c_str(), nullptr, &options);
    // The open call leaves unused options in the dictionary, so it is freed on success and failure
    // alike.
    av_dict_free(&options);
    if (status < 0) {
        return false;
    }
    // Owned only from here, because a failed open leaves nothing to close.
    std::unique_ptr<AVFormatContext, ProbeInputCloser> input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return false;
    }
    return hasDecodableStream(*input, AVMEDIA_TYPE_VIDEO) || hasDecodableStream(*input, AVMEDIA_TYPE_AUDIO);
}

}  // namespace plat::media
