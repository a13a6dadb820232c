/*
 * Makes the audio tests' input: a sine computed in memory, files written by an outside tool, and
 * whole files read back as bytes.
 */
#include "engine/audio/tests/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace soundtest {

std::vector<int16_t> sine(int frames, int rate, double frequency) {
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(16383.0 * std::sin(2.0 * std::numbers::pi * frequency * i / rate)));
    }
    return samples;
}

void make(const std::vector<std::string>& argv) {
    const auto result = support::runProcess(argv);
    // A failed assertion returns from make only; the calling test runs on, already marked as
    // failed.
    ASSERT_EQ(result.exitCode, 0) << argv.front() << ": " << result.err;
}

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    // A file that cannot be opened yields an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace soundtest
