// Decoding a movie with the movie player's decoder, as fast as its queue drains: a frame is taken
// whenever one is queued, and the reader waits (for a full queue) only when none is. The file is
// named by LUMORA_MOVIE_FILE (bench/movie_decode_vs_ffmpeg.sh makes a 1280x720, 10 s MPEG-4 clip
// and times this program next to ffmpeg on the same file). BM_DecodeOnce decodes it exactly once
// per run and pops every frame without taking its image (ffmpeg decoding alone);
// BM_DecodeToImagesOnce takes every frame's BGRA image (ffmpeg converting to BGRA as well).
// ffmpeg's real time starts once the input is open and probed (its decoder's opening and closing
// count), so each run here leaves out the time the same opening and probing take. The first opening
// in a process also sets up ffmpeg's tables and pages its code in; ffmpeg's own does that before its
// count starts, and the decoder's opening here comes after it, so what is left out is a second one.
// Both openings run on a thread of their own, as the decoder's does: a thread's first allocations
// set up a heap of its own, which the next thread takes over once that one ended, so the decoder
// starts on a heap in use as ffmpeg's loop does (a cold one made its own opening several times
// slower than the one left out).

#include "platform/media/MovieDecoder.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

// As the app does at start-up: large blocks (each frame's pixels) come from the heap instead of
// fresh mappings.
const int kMallocTuned = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return 0;
}();

using Seconds = std::chrono::duration<double>;

// Opening and probing the file as the decoder does before its first frame.
Seconds openAndProbe(const char* path) {
    const auto start = std::chrono::steady_clock::now();
    AVFormatContext* input = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    if (avformat_open_input(&input, path, nullptr, &options) == 0) {
        avformat_find_stream_info(input, nullptr);
        avformat_close_input(&input);
    }
    av_dict_free(&options);
    return std::chrono::steady_clock::now() - start;
}

Seconds openAndProbeOnThread(const char* path) {
    Seconds taken{};
    std::thread([&] { taken = openAndProbe(path); }).join();
    return taken;
}

void decodeOnce(benchmark::State& state, bool images) {
    const char* path = std::getenv("LUMORA_MOVIE_FILE");
    if (!path) {
        state.SkipWithError("LUMORA_MOVIE_FILE is not set");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        openAndProbeOnThread(path);
        const Seconds opening = openAndProbeOnThread(path);
        const auto start = std::chrono::steady_clock::now();
        std::optional<plat::media::MovieDecoder> decoder;
        decoder.emplace(path, plat::media::MovieDecoder::Source::File);
        for (;;) {
            auto frame = decoder->front();
            if (!frame) {
                if (decoder->ended() && !decoder->front()) {
                    break;
                }
                decoder->waitForFrames(60);
                continue;
            }
            if (images) {
                benchmark::DoNotOptimize(frame->image.get()->pixels());
            }
            decoder->popFront();
            ++frames;
        }
        if (decoder->failed()) {
            state.SkipWithError("the file does not decode");
            return;
        }
        decoder.reset();
        const Seconds decoding = std::chrono::steady_clock::now() - start;
        state.SetIterationTime((decoding - opening).count());
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void BM_DecodeMovie720p10s(benchmark::State& state) {
    decodeOnce(state, false);
}

void BM_DecodeOnce(benchmark::State& state) {
    decodeOnce(state, false);
}

void BM_DecodeToImagesOnce(benchmark::State& state) {
    decodeOnce(state, true);
}

}  // namespace

BENCHMARK(BM_DecodeMovie720p10s)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DecodeOnce)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DecodeToImagesOnce)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
