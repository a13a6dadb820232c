// Decoding a movie with the movie player's decoder, as fast as its queue drains. The file is named
// by LUMORA_MOVIE_FILE (bench/movie_decode_vs_ffmpeg.sh makes a 1280x720, 10 s MPEG-4 clip and times
// this program next to ffmpeg on the same file). BM_DecodeOnce decodes it exactly once per run and
// pops every frame without taking its image (ffmpeg decoding alone); BM_DecodeToImagesOnce takes
// every frame's BGRA image (ffmpeg converting to BGRA as well).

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

void decodeOnce(benchmark::State& state, bool images) {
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
                if (images) {
                    benchmark::DoNotOptimize(frame->image.get()->pixels());
                }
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
    decodeOnce(state, false);
}

void BM_DecodeOnce(benchmark::State& state) {
    decodeOnce(state, false);
}

void BM_DecodeToImagesOnce(benchmark::State& state) {
    decodeOnce(state, true);
}

}  // namespace

BENCHMARK(BM_DecodeMovie720p10s)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeOnce)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeToImagesOnce)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
