// Decoding a 10 s stereo Ogg Vorbis file to 16-bit PCM with the sound engine's converting reader.
// The file is named by LUMORA_OGG_FILE (bench/ogg_decode_vs_ffmpeg.sh makes it with ffmpeg and
// times this program next to ffmpeg decoding the same file); BM_DecodeOnce decodes it exactly once
// per run for that comparison.

#include "engine/audio/LDOpenALSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

void decodeOnce(benchmark::State& state) {
    const char* path = std::getenv("LUMORA_OGG_FILE");
    if (!path) {
        state.SkipWithError("LUMORA_OGG_FILE is not set");
        return;
    }
    const plat::URL url = plat::URL::fileURLWithPath(path);
    for (auto _ : state) {
        uint32_t size = 0;
        int32_t format = 0;
        int32_t rate = 0;
        void* pcm = CDloadCafAudioData(url, &size, &format, &rate);
        if (!pcm) {
            state.SkipWithError("the file does not decode");
            return;
        }
        benchmark::DoNotOptimize(pcm);
        std::free(pcm);
        state.SetBytesProcessed(state.bytes_processed() + size);
    }
}

void BM_DecodeOggVorbis10s(benchmark::State& state) {
    decodeOnce(state);
}

void BM_DecodeOnce(benchmark::State& state) {
    decodeOnce(state);
}

}  // namespace

BENCHMARK(BM_DecodeOggVorbis10s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnce)->Iterations(1)->Unit(benchmark::kMillisecond);
