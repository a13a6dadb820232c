#pragma once
// Decodes a whole audio file (any format ffmpeg reads; local files only) to interleaved signed
// 16-bit PCM at the rate and channel count the caller asks for (0: the file's own). Errors use the domain
// "plat.media.AudioDecoder": 1 the file cannot be opened, 2 it holds no audio it can decode.

#include "platform/foundation/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace plat::media {

struct DecodedAudio {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
    int64_t declaredFrames = -1;   // the length the file states, at `rate`; -1 when it states none
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double duration() const { return rate > 0 ? static_cast<double>(frames()) / rate : 0; }
};

inline const std::string kAudioDecoderErrorDomain = "plat.media.AudioDecoder";

// maxFrames > 0 stops decoding after that many frames.
std::optional<DecodedAudio> decodeAudioFile(const std::filesystem::path& file, int rate, int channels,
                                            Error* error = nullptr, int64_t maxFrames = 0);

}  // namespace plat::media
