// Decoding a movie to BGRA frames with the movie player's decoder, as fast as its queue drains.
// The file is named by LUMORA_MOVIE_FILE (bench/movie_decode_vs_ffmpeg.sh makes a 1280x720, 10 s
// MPEG-4 clip and times this program next to ffmpeg decoding the same file to BGRA);
// BM_DecodeOnce decodes it exactly once per run for that comparison.

#include "platform/media/MovieDecoder.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>

namespace {

// As the app does at start-up: large blocks (each frame's pixels) come from the heap instead of
// fresh mappings.
const int kMallocTuned = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return 0;
}();

void decodeOnce(benchmark::State& state) {
    const char* path = std::getenv("LUMORA_MOVIE_FILE");
    if (!path) {
        state.SkipWithError("LUMORA_MOVIE_FILE is not set");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        plat::media::MovieDecoder decoder(path, plat::media::MovieDecoder::Source::File);
        for (;;) {
            decoder.waitForFrames(60);
            if (auto frame = decoder.front()) {
                benchmark::DoNotOptimize(frame->image);
                decoder.popFront();
                ++frames;
            } else if (decoder.ended()) {
                break;
            }
        }
        if (decoder.failed()) {
            state.SkipWithError("the file does not decode");
            return;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void BM_DecodeMovie720p10s(benchmark::State& state) {
    decodeOnce(state);
}

void BM_DecodeOnce(benchmark::State& state) {
    decodeOnce(state);
}

}  // namespace

BENCHMARK(BM_DecodeMovie720p10s)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeOnce)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
