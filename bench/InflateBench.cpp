// Inflating a 64 MB result from the 256 KB first buffer. With LUMORA_INFLATE_FILE set, the gzip
// file is also written there so that bench/inflate_vs_gzip.sh can time `gzip -dc` on it.

#include "engine/base/ZipUtils.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace {

// Makes a gzip stream in memory once and times the engine's inflater on it. The text is random
// picks from seven short words, so it compresses well, and the fixed seed keeps it the same
// between runs. Packing happens on the first call, before the timed loop.
const std::string& gzipped() {
    static const std::string packed = [] {
        const char* words[] = {"lumo ", "tile ", "sprite ", "atlas ", "frame ", "\n", "0123 "};
        std::mt19937 rng(1);
        std::string data;
        data.reserve(64 << 20);
        while (data.size() < (64u << 20)) {
            data += words[rng() % 7];
        }
        // The last word can overshoot, so the text is cut to exactly the size the throughput
        // figure assumes.
        data.resize(64 << 20);

        // Room for the whole result plus the gzip wrapper, so one deflate call with Z_FINISH can
        // complete.
        std::string out(compressBound(data.size()) + 64, '\0');
        z_stream s{};
        // Adding 16 to the 15 window bits selects a gzip wrapper instead of a zlib one.
        deflateInit2(&s, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        s.next_in = reinterpret_cast<Bytef*>(data.data());
        s.avail_in = static_cast<uInt>(data.size());
        s.next_out = reinterpret_cast<Bytef*>(out.data());
        s.avail_out = static_cast<uInt>(out.size());
        deflate(&s, Z_FINISH);
        out.resize(s.total_out);
        deflateEnd(&s);
        if (const char* path = std::getenv("LUMORA_INFLATE_FILE")) {
            std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
        }
        return out;
    }();
    return packed;
}

void BM_Inflate64MBFrom256KB(benchmark::State& state) {
    const std::string& in = gzipped();
    for (auto _ : state) {
        unsigned char* out = nullptr;
        const ssize_t n = lumo2d::ZipUtils::inflateMemory(reinterpret_cast<const unsigned char*>(in.data()),
                                                          static_cast<ssize_t>(in.size()), &out);
        benchmark::DoNotOptimize(n);
        // The caller owns the buffer and frees it each round, inside the timing.
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (64 << 20));
}

}  // namespace

BENCHMARK(BM_Inflate64MBFrom256KB)->Unit(benchmark::kMillisecond);
