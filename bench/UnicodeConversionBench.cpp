// UTF-8 <-> UTF-16 of the engine against glibc's iconv on the same megabyte of mixed text.

#include "engine/base/StringUtils.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Converts one fixed text in both directions, with the engine's functions and with iconv, so that
// each pair of benchmarks works on the same input. The UTF-8 text is assembled once from randomly
// picked pieces under a fixed seed, and the UTF-16 text is derived from it by the engine's own
// conversion. Whole pieces are appended until 1 MiB is reached, so no character is cut and the
// text may end a few bytes over.
const std::string& mixedText() {
    static const std::string text = [] {
        // The pieces mix UTF-8 sequences of one to four bytes; the four-byte ones need surrogate
        // pairs in UTF-16.
        const std::vector<std::string> pieces = {"Hello, world ",
                                                 "caf\xC3\xA9 ",
                                                 "\xE4\xB8\xAD\xE6\x96\x87 ",
                                                 "\xEA\xB0\x80 ",
                                                 "\xF0\x9F\x98\x80",
                                                 "\xF0\x9F\x8E\xB2 ",
                                                 "\n"};
        std::mt19937 rng(42);
        std::string t;
        while (t.size() < (1u << 20)) {
            t += pieces[rng() % pieces.size()];
        }
        return t;
    }();
    return text;
}

const std::u16string& mixedText16() {
    static const std::u16string text = [] {
        std::u16string t;
        lumo2d::utf8ToUtf16(mixedText(), t);
        return t;
    }();
    return text;
}

void runIconv(benchmark::State& state, const char* to, const char* from, const char* in, size_t inBytes) {
    iconv_t cd = iconv_open(to, from);
    // Large enough for a single call either way: ASCII doubles in size going to UTF-16, and a
    // two-byte unit becomes at most three bytes of UTF-8.
    std::string out(inBytes * 2 + 16, '\0');
    for (auto _ : state) {
        // Puts the descriptor back in its initial state before the next pass.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // iconv advances both pointers and counts down both sizes, so they are set afresh for each
        // pass.
        char* inPtr = const_cast<char*>(in);
        size_t inLeft = inBytes;
        char* outPtr = out.data();
        size_t outLeft = out.size();
        iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        benchmark::DoNotOptimize(outPtr);
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mixedText().size()));
}

void BM_Utf8ToUtf16(benchmark::State& state) {
    std::u16string out;
    for (auto _ : state) {
        lumo2d::utf8ToUtf16(mixedText(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mixedText().size()));
}

void BM_IconvUtf8ToUtf16(benchmark::State& state) {
    // The byte order is named because glibc's plain "UTF-16" would put a byte order mark in front.
    runIconv(state, "UTF-16LE", "UTF-8", mixedText().data(), mixedText().size());
}

void BM_Utf16ToUtf8(benchmark::State& state) {
    std::string out;
    for (auto _ : state) {
        lumo2d::utf16ToUtf8(mixedText16(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mixedText().size()));
}

void BM_IconvUtf16ToUtf8(benchmark::State& state) {
    const auto* in = reinterpret_cast<const char*>(mixedText16().data());
    // size() counts 16-bit units, while iconv takes bytes.
    runIconv(state, "UTF-8", "UTF-16LE", in, mixedText16().size() * 2);
}

}  // namespace

// Throughput is counted in UTF-8 bytes both ways.
BENCHMARK(BM_Utf8ToUtf16);
BENCHMARK(BM_IconvUtf8ToUtf16);
BENCHMARK(BM_Utf16ToUtf8);
BENCHMARK(BM_IconvUtf16ToUtf8);
